#!/bin/bash
# The command-line faces of varo.exe under wine: a plan gives the golden
# output of the Linux program byte for byte with its exit code, and a plan
# that is also the output (redirected by cmd, as on Windows) is refused.
#   cli_test.sh WINE VARO_EXE SOURCE_DIR
set -u
wine=$1 varo=$2 source=$3
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$varo")" && pwd)/wineprefix}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $1"; failed=1; }

"$wine" "$varo" --plan "$source/tests/plan/golden/plan.csv" > "$work/out.csv" 2> "$work/err.txt"
code=$?
[ "$code" = 1 ] || fail "the golden plan ended with $code, not 1"
cmp -s "$work/out.csv" "$source/tests/plan/golden/computed.csv" || fail "the golden plan's output differs"

cp "$source/examples/fleet.csv" "$work/fleet.csv"
plan=$("$wine" winepath -w "$work/fleet.csv" 2>/dev/null)
"$wine" cmd /c "$("$wine" winepath -w "$varo") --plan $plan >> $plan" > "$work/said.txt" 2>&1
grep -q "it is also the output" "$work/said.txt" || fail "a plan that is also its output was not refused"
cmp -s "$work/fleet.csv" "$source/examples/fleet.csv" || fail "the plan was written to"

[ "$failed" = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
