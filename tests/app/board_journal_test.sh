#!/usr/bin/env bash
# The real pairloom in a real X server with a board journal in its settings folder, as a crash
# leaves it: the board is offered back at the start, and neither a logout (SIGTERM) nor a kill
# (SIGKILL) while the question is open loses or changes the journal.
# Usage: board_journal_test.sh PAIRLOOM PAIRLOOM_CLI WRITE_BOARD_JOURNAL
set -euo pipefail
pairloom=$1
cli=$2
writer=$3

# Starts pairloom, waits for the restore question and sends the signal; checks the exit.
run_until_question() {
    local work=$1 signal=$2
    "$pairloom" --settings-dir "$work/settings" >"$work/out.log" 2>&1 &
    local pid=$!
    for _ in $(seq 1 300); do
        if xwininfo -root -tree 2>/dev/null | grep -q '"Restore Mating Board"'; then
            kill "-$signal" "$pid"
            local status=0
            wait "$pid" || status=$?
            echo "SIG$signal at the question: exit status $status"
            if [ "$signal" = TERM ] && [ "$status" -ne 0 ]; then
                cat "$work/out.log"
                return 1
            fi
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "pairloom ended before it offered the board back"
            cat "$work/out.log"
            return 1
        fi
        sleep 0.2
    done
    echo "the board was not offered back within 60 s"
    kill -9 "$pid" 2>/dev/null || true
    return 1
}

if [ "${4:-}" = "--inside-x" ]; then
    work=$5
    journal=$work/settings/board_journal.plf
    for signal in TERM KILL; do
        run_until_question "$work" "$signal"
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
