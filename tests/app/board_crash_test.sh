#!/usr/bin/env bash
# A spawning day cut short: the real pairloom in a real X server with a board whose pairs are
# being marked Mated is killed (SIGKILL, as a crash or a power cut ends it). Started again, it
# offers the board back with every mark; restored and recorded, both matings tables hold the batch
# exactly once (the pair marked before the kill among them) and the journal is gone.
# Usage: board_crash_test.sh PAIRLOOM PAIRLOOM_CLI WRITE_BOARD_JOURNAL
set -euo pipefail
pairloom=$1
cli=$2
writer=$3
here=$(cd "$(dirname "$0")" && pwd)

if [ "${4:-}" = "--inside-x" ]; then
    work=$5
    settings=$work/settings
    . "$here/real_program.sh"
    # The board as the last run left it: four pairs, three Mated. The operator marks the fourth.
    start_pairloom "$settings"
    wait_window "Restore Mating Board"
    xdotool key Return
    wait_window "Pairloom: Mating Optimization Software"
    sleep 0.5
    cp "$settings/board_journal.plf" "$work/before-mark.plf"
    click_main $mated_box_row2
    for _ in $(seq 1 50); do
        cmp -s "$settings/board_journal.plf" "$work/before-mark.plf" || break
        sleep 0.1
    done
    ! cmp -s "$settings/board_journal.plf" "$work/before-mark.plf" ||
        { echo "the Mated mark did not reach the journal"; exit 1; }
    end_by_signal KILL

    start_pairloom "$settings"
    wait_window "Restore Mating Board"
    xdotool key Return
    sleep 0.5
    click_main $update_button
    wait_window "Update Complete"
    xdotool key Return
    sleep 0.3
    end_by_signal TERM
    [ ! -e "$settings/board_journal.plf" ] || { echo "the journal outlived the recording"; exit 1; }
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" demo-database "$work/demo.sqlite" --settings-dir "$work/settings" >/dev/null
"$writer" "$work/settings"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$pairloom" "$cli" "$writer" --inside-x "$work"
python3 - "$work/demo.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for table in ("matings", "matings_nonopt"):
    rows = db.execute(f"SELECT Batch, Family FROM {table} WHERE Family LIKE 'FAM%'").fetchall()
    families = sorted(f for _, f in rows)
    batches = {b for b, _ in rows}
    if families != ["FAM1", "FAM2", "FAM3", "FAM4"] or len(batches) != 1:
        sys.exit(f"{table}: {rows}")
print("the board outlived a kill and was recorded once:", len(rows), "pairs in each table")
PY
