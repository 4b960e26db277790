#!/bin/bash
# The command-line faces of varo.exe under wine: its icon, manifest and version;
# a plan gives the golden output of the Linux program byte for byte with its
# exit code, also from and to folders and files named in other scripts
# (redirected by cmd, as on Windows, and named directly), and a plan that is
# also the output is refused; in the console, a plan's and a sheet's text
# read as they are and Ctrl-C during a plan says so, CRLF-ended as the other
# lines of standard error; a full drive, a plan another program holds and a
# wildcard are said in words the user can act on; a byte-order mark is kept
# for a file.
#   cli_test.sh WINE VARO_EXE SOURCE_DIR HELPER_EXE
set -u
wine=$1 varo=$(realpath "$2") source=$3 helper=$(realpath "$4")
tmux=$(command -v tmux)
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$varo")" && pwd)/wineprefix}
work=$(mktemp -d)
session=varo-wine-cli-$$
drive=""
cleanup() {
    tmux kill-session -t "$session" 2>/dev/null
    if [ -n "$drive" ]; then
        rm -f "$WINEPREFIX/dosdevices/$drive"
        umount "$work/drive"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $1"; failed=1; }
# TEXT FILE: whether the file is that one line of standard error, CRLF-ended.
said() { [ "$(cat "$2")" = "$1"$'\r' ]; }

# The program's manifest and version, as Windows reads them: Explorer's
# details and the code page the system gives it.
version=$(sed -n 's/^project.varo VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
strings -a "$varo" | grep -q '<activeCodePage [^>]*>UTF-8</activeCodePage>' || fail "the manifest does not ask for UTF-8"
resources=$(strings -el "$varo" | tr '\n' '|')
for pair in "ProductName|varo" "ProductVersion|$version" "FileVersion|$version" "OriginalFilename|varo.exe" \
            "FileDescription|varo: the synthesiser links"; do
    [[ "$resources" == *"|$pair"* ]] || fail "the version resource lacks $pair"
done
# Its icon, as Explorer finds it: a group of icons (resource type 14) and
# their images (type 3), from 16 to 256 pixels.
types=$(x86_64-w64-mingw32-objdump -p "$varo" | sed -n '/The .rsrc Resource Directory section/,$p' |
        grep -E '^0[0-9a-f]{2}   Entry: ID' | tr '\n' '|')
[[ "$types" == *"ID: 0x000003,"*"ID: 0x00000e,"* ]] || fail "no icon among the resources: $types"

"$wine" "$varo" --plan "$source/tests/plan/golden/plan.csv" > "$work/out.csv" 2> "$work/err.txt"
code=$?
[ "$code" = 1 ] || fail "the golden plan ended with $code, not 1"
cmp -s "$work/out.csv" "$source/tests/plan/golden/computed.csv" || fail "the golden plan's output differs"

for name in "план дир" планы 計画 "😀 эмодзи" 😀; do
    mkdir -p "$work/$name"
    cp "$source/tests/plan/golden/plan.csv" "$work/$name/$name.csv"
    # Through cmd, which has no way to take a quoted name from wine's command
    # line: the names without blanks.
    if [ "$name" = "${name// /}" ]; then
        folder=$("$wine" winepath -w "$work/$name" 2>/dev/null)
        "$wine" cmd /c "$("$wine" winepath -w "$varo") --plan $folder\\$name.csv > $folder\\out.csv" 2> "$work/err.txt"
        code=$?
        [ "$code" = 1 ] || fail "the plan $name ended with $code, not 1: $(cat "$work/err.txt")"
        cmp -s "$work/$name/out.csv" "$source/tests/plan/golden/computed.csv" || fail "the plan $name: its output differs"
    fi
    # Named directly, relative to the current folder, as the user types it.
    (cd "$work" && "$wine" "$varo" --plan "$name/$name.csv" > "$work/out.csv" 2> "$work/err.txt")
    code=$?
    [ "$code" = 1 ] || fail "the plan $name/$name.csv ended with $code, not 1: $(cat "$work/err.txt")"
    cmp -s "$work/out.csv" "$source/tests/plan/golden/computed.csv" || fail "the plan $name/$name.csv: its output differs"
done
(cd "$work" && "$wine" "$varo" --plan "нет/файла.csv" > /dev/null 2> "$work/err.txt")
# Standard error is text: CRLF, as Windows writes it.
tr -d '\r' < "$work/err.txt" | grep -qx "varo: нет/файла.csv: No such file or directory" ||
    fail "a missing file is not named as given: $(cat "$work/err.txt")"

cp "$source/examples/fleet.csv" "$work/fleet.csv"
plan=$("$wine" winepath -w "$work/fleet.csv" 2>/dev/null)
"$wine" cmd /c "$("$wine" winepath -w "$varo") --plan $plan >> $plan" > "$work/said.txt" 2>&1
grep -q "it is also the output" "$work/said.txt" || fail "a plan that is also its output was not refused"
cmp -s "$work/fleet.csv" "$source/examples/fleet.csv" || fail "the plan was written to"

# A plan whose output fills the drive (16 KB) says so, as the system does.
{
    echo "model,tx,rx"
    for _ in $(seq 3000); do echo "L330,171.4875,166.6875"; done
} > "$work/big.csv"
big=$("$wine" winepath -w "$work/big.csv" 2>/dev/null)
"$wine" "$varo" --plan "$big" > /dev/full 2> "$work/err.txt"
code=$?
{ [ "$code" = 2 ] && said "varo: standard output: No space left on device" "$work/err.txt"; } ||
    fail "a full device: exit $code, '$(cat "$work/err.txt")'"
mkdir "$work/drive"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=16k varo-test "$work/drive" 2>/dev/null; then
    drive=v:
    ln -sfn "$work/drive" "$WINEPREFIX/dosdevices/$drive"
    "$wine" cmd /c "$("$wine" winepath -w "$varo") --plan $big > V:\\out.csv" 2> "$work/err.txt"
    code=$?
    { [ "$code" = 2 ] && said "varo: standard output: No space left on device" "$work/err.txt"; } ||
        fail "a full drive: exit $code, '$(cat "$work/err.txt")'"
else
    echo "skipped: a full drive of its own (mounting one takes root)"
fi

# A plan held open by another program, as a spreadsheet holds it, and a
# wildcard, which cmd leaves to the program.
cp "$source/examples/fleet.csv" "$work/held.csv"
mkfifo "$work/lock"
"$wine" "$helper" lock "$("$wine" winepath -w "$work/held.csv" 2>/dev/null)" < "$work/lock" > "$work/locked.txt" &
locker=$!
exec 4> "$work/lock"
for _ in $(seq 300); do
    grep -q locked "$work/locked.txt" 2>/dev/null && break
    sleep 0.1
done
(cd "$work" && "$wine" "$varo" --plan held.csv > /dev/null 2> "$work/err.txt")
said "varo: held.csv: in use by another program; close it there" "$work/err.txt" ||
    fail "a plan held open by another program: '$(cat "$work/err.txt")'"
exec 4>&-
wait "$locker"
(cd "$work" && "$wine" "$varo" --plan "*.csv" > /dev/null 2> "$work/err.txt")
said "varo: *.csv: a wildcard is not expanded here; name one plan" "$work/err.txt" ||
    fail "a wildcard: '$(cat "$work/err.txt")'"

# A byte-order mark is kept for a file or a pipe, which a spreadsheet reads.
printf '\xEF\xBB\xBFmodel,tx,rx\nL330,171.4875,166.6875\n' > "$work/marked.csv"
"$wine" "$varo" --plan "$work/marked.csv" > "$work/out.csv"
[ "$(head -c 3 "$work/out.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the byte-order mark is lost in a file"

# In the console (a tmux pane at code page 437): a plan's and a sheet's
# text show as they read, where UTF-8 bytes would show as 437's characters (B├ñckerei), and
# Ctrl-C during a plan that is still reading says so and ends with 130.
if [ -n "$tmux" ]; then
    printf 'unit,model,tx,rx\nBäckerei 計画 план,L330,171.4875,166.6875\n' > "$work/text.csv"
    in_pane() {  # COMMAND: run in a fresh pane of the console, its exit code in $work/code
        rm -f "$work/code"
        tmux kill-session -t "$session" 2>/dev/null
        tmux new-session -d -s "$session" -x 120 -y 10 -c "$work" \
            "WINEDEBUG=-all WINEPREFIX='$WINEPREFIX' $1; echo \$? > code; sleep 60"
    }
    wait_for_code() {
        for _ in $(seq 150); do
            [ -s "$work/code" ] && break
            sleep 0.2
        done
    }
    in_pane "'$wine' '$varo' --plan text.csv"
    wait_for_code
    tmux capture-pane -p -t "$session" > "$work/shown.txt"
    grep -q "^Bäckerei 計画 план,L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1," "$work/shown.txt" ||
        fail "a plan's text in the console does not read as it is: $(head -3 "$work/shown.txt")"
    "$wine" "$varo" --plan "$work/text.csv" | grep -q "^Bäckerei 計画 план,L330" || fail "a plan's text in a pipe is not UTF-8"
    in_pane "'$wine' '$varo' --plan text.csv --format sheet"
    wait_for_code
    tmux capture-pane -p -S -100 -t "$session" | grep -qx "  unit: Bäckerei 計画 план" ||
        fail "a sheet's text in the console does not read as it is"

    mkfifo "$work/in"
    in_pane "'$wine' '$varo' --plan - < in > interrupted.csv 2> interrupted.txt"
    exec 3> "$work/in"
    printf 'unit,model,tx,rx\nvan,L330,171.4875,166.6875\n' >&3
    for _ in $(seq 150); do
        [ -s "$work/interrupted.csv" ] && break
        sleep 0.2
    done
    tmux send-keys -t "$session" C-c
    wait_for_code
    exec 3>&-
    [ "$(cat "$work/code" 2>/dev/null)" = 130 ] || fail "Ctrl-C during a plan ended with '$(cat "$work/code" 2>/dev/null)', not 130"
    said "varo: interrupted; the output so far is incomplete" "$work/interrupted.txt" ||
        fail "Ctrl-C during a plan was not said as the other lines are: '$(od -c "$work/interrupted.txt" | head -3)'"
    head -n 1 "$work/interrupted.csv" | grep -q "^unit,model,tx,rx,tx_links" || fail "what was written before Ctrl-C is lost"
else
    echo "skipped: the console's part (no tmux)"
fi

[ "$failed" = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
