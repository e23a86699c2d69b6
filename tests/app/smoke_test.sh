#!/usr/bin/env bash
# Starts the real pairloom executable in a real X server with an empty settings folder given the
# demo database, waits for the main window, ends it as a desktop session would (SIGTERM), and
# checks that it exited cleanly with status 0 and left no process behind.
# Usage: smoke_test.sh PAIRLOOM PAIRLOOM_CLI
set -euo pipefail
pairloom=$1
cli=$2

if [ "${3:-}" = "--inside-x" ]; then
    # Runs inside xvfb-run.
    work=$4
    "$pairloom" --settings-dir "$work/settings" >"$work/out.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
        if xwininfo -root -tree 2>/dev/null | grep -q '"Pairloom: Mating Optimization Software"'; then
            kill -TERM "$pid"
            status=0
            wait "$pid" || status=$?
            echo "exit status $status"
            [ "$status" -eq 0 ] || { cat "$work/out.log"; exit 1; }
            exit 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "pairloom ended before its main window appeared"
            cat "$work/out.log"
            exit 1
        fi
        sleep 0.2
    done
    echo "the main window did not appear within 60 s"
    kill -9 "$pid" 2>/dev/null || true
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" demo-database "$work/demo.sqlite" --settings-dir "$work/settings" >/dev/null
# A real X server instead of the offscreen platform the other tests use.
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$pairloom" "$cli" --inside-x "$work"
if pgrep -f -- "--settings-dir $work/settings" >/dev/null; then
    echo "a pairloom process was left running"
    exit 1
fi
echo "pairloom started, showed its main window and ended cleanly"
