#!/usr/bin/env bash
# Logging out (SIGTERM) ends the real pairloom within seconds whatever screen or question is open,
# the start-up screens included, with status 0, asking nothing, and keeping the board's journal.
# Usage: ending_test.sh PAIRLOOM PAIRLOOM_CLI WRITE_BOARD_JOURNAL
set -euo pipefail
pairloom=$1
cli=$2
writer=$3
here=$(cd "$(dirname "$0")" && pwd)

# A fresh settings folder: "empty" (a first start), "demo" (the demo database mapped), or
# "board" (the demo database and a board journal with Mated rows).
fresh_settings() {
    rm -rf "$work/settings" "$work/demo.sqlite"
    mkdir -p "$work/settings"
    [ "$1" = empty ] && return 0
    "$cli" demo-database "$work/demo.sqlite" --settings-dir "$work/settings" >/dev/null
    [ "$1" = board ] && "$writer" "$work/settings"
    return 0
}

# Starts the program, opens what the scenario names, ends it by SIGTERM.
scenario() {
    local name=$1
    case $name in
    first-start | first-start-settings | first-start-demo)
        fresh_settings empty
        start_pairloom "$work/settings"
        wait_window "Welcome to Pairloom"
        case $name in
        first-start-settings) xdotool key Escape; wait_window "Database Specifications" ;;
        first-start-demo)
            xdotool key alt+t
            wait_window "Pairloom: Mating Optimization Software"
            for _ in $(seq 1 50); do
                [ -s "$work/settings/dbase_settings.plf" ] && break
                sleep 0.1
            done
            [ -s "$work/settings/demo.sqlite" ] && [ -s "$work/settings/dbase_settings.plf" ] ||
                { echo "the demo was not set up"; return 1; } ;;
        esac ;;
    flag-settings-at-start-up)
        fresh_settings demo
        rm "$work/settings/flag_settings.plf"
        start_pairloom "$work/settings"
        wait_window "Warning Flag Settings" ;;
    database-settings | flag-settings | user-guide | individual-input)
        fresh_settings demo
        start_pairloom "$work/settings"
        wait_window "Pairloom: Mating Optimization Software"
        case $name in
        database-settings) keys_main ctrl+d; wait_window "Database Specifications" ;;
        flag-settings) keys_main ctrl+f; wait_window "Warning Flag Settings" ;;
        user-guide) keys_main F1; wait_window "Pairloom User Guide" ;;
        individual-input) click_main $add_individuals_button; wait_window "Individual Input" ;;
        esac ;;
    restore-question)
        fresh_settings board
        start_pairloom "$work/settings"
        wait_window "Restore Mating Board" ;;
    add-comment | exit-question)
        fresh_settings board
        start_pairloom "$work/settings"
        wait_window "Restore Mating Board"
        xdotool key Return
        wait_window "Pairloom: Mating Optimization Software"
        case $name in
        add-comment) click_main $add_comment_row1; wait_window "Add Comment" ;;
        exit-question) click_main $exit_button; wait_window "Exit Software" ;;
        esac ;;
    esac
    local journal_before=""
    [ -e "$work/settings/board_journal.plf" ] && journal_before=$(cat "$work/settings/board_journal.plf")
    end_by_signal TERM
    if [ -n "$journal_before" ] && [ "$(cat "$work/settings/board_journal.plf" 2>/dev/null)" != "$journal_before" ]; then
        echo "$name: the board journal changed or went"
        return 1
    fi
    echo "$name: ended"
}

if [ "${4:-}" = "--inside-x" ]; then
    work=$5
    . "$here/real_program.sh"
    for name in first-start first-start-settings first-start-demo flag-settings-at-start-up \
        database-settings flag-settings user-guide individual-input restore-question add-comment exit-question; do
        scenario "$name"
    done
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$pairloom" "$cli" "$writer" --inside-x "$work"
