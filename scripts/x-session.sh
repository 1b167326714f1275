#!/usr/bin/env bash
# A throwaway X display for the end-to-end tests: Xvfb on a free display
# number with openbox as window manager, so focus, stacking and pop-ups
# behave as on a clerk's desktop. The screen is also kept as an XWD file in
# DIR (Xvfb_screen0), from which the tests take their screenshots.
#   scripts/x-session.sh start DIR   prints the display (":N")
#   scripts/x-session.sh stop DIR
set -euo pipefail

action=${1:?start or stop}
dir=${2:?session directory}

wait_for() { # wait_for SECONDS COMMAND...: polls until COMMAND succeeds
    local until=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $until ] || return 1
        sleep 0.1
    done
}

case "$action" in
start)
    rm -rf "$dir"
    mkdir -p "$dir"
    # -displayfd: Xvfb picks a free display number itself and writes it once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -fbdir "$dir" -nolisten tcp -noreset \
        3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    wait_for 20 test -s "$dir/display" || { echo "Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
    display=":$(tr -d '[:space:]' <"$dir/display")"
    DISPLAY=$display openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    echo $! >"$dir/openbox.pid"
    # The window manager is up once it has announced itself on the root window.
    if ! wait_for 20 sh -c "DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"; then
        echo "openbox did not start:" >&2; cat "$dir/openbox.log" >&2; exit 1
    fi
    echo "$display"
    ;;
stop)
    for p in openbox xvfb; do
        if [ -f "$dir/$p.pid" ]; then
            kill "$(cat "$dir/$p.pid")" 2>/dev/null || true
        fi
    done
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
