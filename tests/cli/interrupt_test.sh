#!/bin/bash
# Ctrl-C (SIGINT) during a plan: varo says so on standard error and ends
# with 130, leaving what it wrote; a shell that started it with SIGINT
# ignored (in the background) keeps it ignored. The plan comes through a
# FIFO that is held open, so that it is surely still under way.
#   interrupt_test.sh VARO
set -u
set -m  # the plan in a process group of its own, with SIGINT not ignored
varo=$1
work=$(mktemp -d)
exec 3>&-
trap 'exec 3>&-; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $1"; failed=1; }

# TENTHS FILE PID: wait until the file has something in it or the process has ended.
wait_for() {
    for _ in $(seq "$1"); do
        [ -s "$2" ] && return 0
        kill -0 "$3" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# Starts the plan; once it has written its header, SIGINT is sent, then the
# input ends: once varo has said so where it takes SIGINT ("taken"), after
# a moment where it must not ("ignored"), as nothing is then to be seen.
# The exit code is in $code.
run_plan() {
    mkfifo "$work/in"
    "$varo" --plan - < "$work/in" > "$work/out.csv" 2> "$work/err.txt" &
    local pid=$!
    exec 3> "$work/in"
    printf 'unit,model,tx,rx\nvan,L330,171.4875,166.6875\n' >&3
    wait_for 300 "$work/out.csv" "$pid"
    [ -s "$work/out.csv" ] || fail "the plan wrote nothing before the interrupt"
    kill -INT "$pid"
    if [ "$1" = taken ]; then
        wait_for 300 "$work/err.txt" "$pid" || fail "nothing said within 30 s of the interrupt"
    else
        sleep 0.2
    fi
    exec 3>&-
    wait "$pid"
    code=$?
    rm -f "$work/in"
}

run_plan taken
[ "$code" = 130 ] || fail "Ctrl-C during a plan ended with $code, not 130"
grep -qx "varo: interrupted; the output so far is incomplete" "$work/err.txt" || fail "Ctrl-C was not said: $(cat "$work/err.txt")"
head -n 1 "$work/out.csv" | grep -q "^unit,model,tx,rx,tx_links" || fail "what was written before Ctrl-C is lost"

trap '' INT
run_plan ignored
trap - INT
[ "$code" = 0 ] || fail "with SIGINT ignored from the start the plan ended with $code, not 0"
[ -s "$work/err.txt" ] && fail "with SIGINT ignored something was said: $(cat "$work/err.txt")"
grep -q "^van,L330,.*,ok," "$work/out.csv" || fail "with SIGINT ignored the plan was not worked out"

[ "$failed" = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
