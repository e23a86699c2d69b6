# Shared by the scripts that drive the real pairloom in a real X server (sourced, not run).
# They click and type with xdotool at the places a user would; the window has no window manager
# under xvfb-run, so it opens at a fixed place and size.

# Starts pairloom on a settings folder; sets $pid.
start_pairloom() {
    "$pairloom" --settings-dir "$1" >>"$work/out.log" 2>&1 &
    pid=$!
}

# Waits up to 30 s for a window with the given title.
wait_window() {
    for _ in $(seq 1 150); do
        if xwininfo -root -tree 2>/dev/null | grep -q "\"$1\""; then
            sleep 0.3 # let it paint and take the keyboard
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "pairloom ended while waiting for \"$1\""
            cat "$work/out.log"
            return 1
        fi
        sleep 0.2
    done
    echo "no \"$1\" window within 30 s"
    xwininfo -root -tree | grep '"' | grep -v 'has no name' || true
    return 1
}

main_window() { xdotool search --name '^Pairloom: Mating Optimization Software$' | head -1; }

# Clicks at a point of the main window (its own coordinates).
click_main() {
    xdotool mousemove --window "$(main_window)" "$1" "$2" click 1
}

# Presses keys on the main window; with no window manager it must be given the focus first.
keys_main() {
    xdotool windowfocus --sync "$(main_window)"
    xdotool key "$@"
}

# Sends a signal and checks that pairloom ends within 5 s; a SIGTERM must end it with status 0.
end_by_signal() {
    local signal=$1 status=0
    kill "-$signal" "$pid"
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "still running 5 s after SIG$signal"
        xwininfo -root -tree | grep '"' | grep -v 'has no name' || true
        kill -9 "$pid"
        return 1
    fi
    wait "$pid" || status=$?
    if [ "$signal" = TERM ] && [ "$status" -ne 0 ]; then
        echo "exit status $status after SIGTERM"
        cat "$work/out.log"
        return 1
    fi
    return 0
}

# Places on the main window, as laid out in a 1120x600 window.
mated_box_row2="998 108"
add_comment_row1="884 86"
update_button="940 550"
exit_button="1070 550"
add_individuals_button="125 466"
