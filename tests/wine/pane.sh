# What the console tests under wine share, sourced once wine and varo are
# set: a tmux pane of 80x25 named $session, a work folder $work, both gone
# at the end, the wine prefix made, and the checks counted.
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$varo")" && pwd)/wineprefix}
session=varo-$(basename "$0" .sh)-$$
work=$(mktemp -d)
trap 'tmux kill-session -t "$session" 2>/dev/null; rm -rf "$work"' EXIT
failed=0 passed=0
# How long, in tenths of a second, a wait lasts: wine on a busy two-core
# machine takes seconds for what it does at once on an idle one.
patience=300
# "At once": far sooner than the 30 s time limit of a print, which is what
# the program would otherwise wait for.
at_once=100
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }
pass() { echo "ok: $1"; passed=$((passed + 1)); }
summary() {
    echo "$passed passed, $failed failed"
    [ "$failed" = 0 ]
}

"$wine" wineboot -i >/dev/null 2>&1  # a prefix of its own, made once

row() { tmux capture-pane -p -t "$session" | sed -n "${1}p"; }
# ROW TEXT [TENTHS]: wait until the row shows the text.
wait_row() {
    for _ in $(seq "${3:-$patience}"); do
        row "$1" | grep -qF -- "$2" && return 0
        sleep 0.1
    done
    return 1
}
# CODE [TENTHS]: whether the program ended with CODE, which the pane's
# command writes to $work/status.
ended_with() {
    for _ in $(seq "${2:-$patience}"); do
        [ -s "$work/status" ] && break
        sleep 0.1
    done
    [ "$(cat "$work/status" 2>/dev/null)" = "$1" ]
}
