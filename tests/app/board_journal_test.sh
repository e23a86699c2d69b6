#!/usr/bin/env bash
# The real pairloom in a real X server with a board journal in its settings folder, as a crash
# leaves it: the board is offered back at the start, and neither a logout (SIGTERM) nor a kill
# (SIGKILL) while the question is open loses or changes the journal.
# Usage: board_journal_test.sh PAIRLOOM PAIRLOOM_CLI WRITE_BOARD_JOURNAL
set -euo pipefail
pairloom=$1
cli=$2
writer=$3

if [ "${4:-}" = "--inside-x" ]; then
    work=$5
    . "$(dirname "$0")/real_program.sh"
    journal=$work/settings/board_journal.plf
    for signal in TERM KILL; do
        start_pairloom "$work/settings"
        wait_window "Restore Mating Board"
        end_by_signal "$signal"
        echo "SIG$signal at the question: ended"
        cmp "$journal" "$work/journal.orig" || { echo "the journal changed or went"; exit 1; }
    done
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" demo-database "$work/demo.sqlite" --settings-dir "$work/settings" >/dev/null
"$writer" "$work/settings"
cp "$work/settings/board_journal.plf" "$work/journal.orig"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$pairloom" "$cli" "$writer" --inside-x "$work"
if pgrep -f -- "--settings-dir $work/settings" >/dev/null; then
    echo "a pairloom process was left running"
    exit 1
fi
echo "the board journal outlived a logout and a kill at the restore question"
