#!/usr/bin/env bash
# The X display of a test run, as ctest's fixture: "start" before the first test that needs a
# display, "stop" after the last. Without a DISPLAY, start runs an Xvfb of its own on a display
# number that Xvfb picks (-displayfd) and names it in STATE/display for the test programs; stop
# ends that Xvfb by its pid. With a DISPLAY both do nothing, and the tests use that display.
#   xvfb_fixture.sh start|stop STATE
set -euo pipefail
action=${1:?usage: xvfb_fixture.sh start|stop STATE}
state=${2:?usage: xvfb_fixture.sh start|stop STATE}

# Ends the Xvfb that an earlier start left, if its pid is still one of ours.
stop_server() {
    [[ -f "$state/pid" ]] || return 0
    local pid
    pid=$(<"$state/pid")
    rm -f "$state/pid" "$state/display"
    # The pid may have been reused since; only an Xvfb is ours to end.
    [[ "$pid" =~ ^[0-9]+$ ]] && [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == Xvfb ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}

case "$action" in
start)
    mkdir -p "$state"
    # A run that was interrupted before its stop may have left its server.
    stop_server
    rm -f "$state/display"
    if [[ -n "${DISPLAY:-}" ]]; then
        echo "xvfb fixture: the tests use DISPLAY=$DISPLAY"
        exit 0
    fi
    : >"$state/number"
    # Its output goes to a log, so that ctest does not wait for the server to close our pipes.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$state/number" </dev/null >"$state/xvfb.log" 2>&1 &
    pid=$!
    echo "$pid" >"$state/pid"
    for _ in $(seq 100); do
        [[ -s "$state/number" ]] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "xvfb fixture: Xvfb did not start:" >&2
            cat "$state/xvfb.log" >&2
            rm -f "$state/pid"
            exit 1
        fi
        sleep 0.1
    done
    number=$(head -n 1 "$state/number")
    if [[ ! "$number" =~ ^[0-9]+$ ]]; then
        echo "xvfb fixture: Xvfb named no display within 10 s" >&2
        stop_server
        exit 1
    fi
    if ! xdpyinfo -display ":$number" >/dev/null 2>&1; then
        echo "xvfb fixture: Xvfb on :$number does not answer" >&2
        stop_server
        exit 1
    fi
    echo ":$number" >"$state/display"
    echo "xvfb fixture: Xvfb on :$number (pid $pid)"
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: xvfb_fixture.sh start|stop STATE" >&2
    exit 2
    ;;
esac
