#!/bin/bash
# The typical run of varo.exe in the Windows console under wine: started in
# a tmux pane of 80x25, keys typed with tmux send-keys (which reach the
# console as key events with their scan codes), each screen read back from
# the console by the check tool and compared with the program tests'
# picture, cell by cell and colour by colour; Esc ends it with 0.
#   console_test.sh WINE VARO_EXE CHECK_EXE
set -u
wine=$1 varo=$2 check=$3
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$varo")" && pwd)/wineprefix}
session=varo-wine-$$
status_file=$(mktemp)
trap 'tmux kill-session -t "$session" 2>/dev/null; rm -f "$status_file"' EXIT

step() {  # PICTURE: wait for the console to show it
    if ! "$wine" "$check" "$1" 30; then
        echo "FAIL: $1"
        exit 1
    fi
    echo "ok: $1"
}

"$wine" wineboot -i >/dev/null 2>&1  # a prefix of its own, made once
tmux new-session -d -s "$session" -x 80 -y 25 \
    "WINEDEBUG=-all WINEPREFIX='$WINEPREFIX' '$wine' '$varo'; echo \$? > '$status_file'; sleep 60"
step model-field
for key in Right Enter 1 7 1 . 4 8 7 5 Enter 1 6 6 . 6 8 7 5 Enter; do
    tmux send-keys -t "$session" "$key"
done
step typical-settings
tmux send-keys -t "$session" Space
step back-on-the-form
tmux send-keys -t "$session" Escape
for _ in $(seq 300); do
    tmux capture-pane -p -t "$session" | sed -n 10p | grep -q abort && break
    sleep 0.1
done
tmux send-keys -t "$session" y
for _ in $(seq 300); do
    [ -s "$status_file" ] && break
    sleep 0.1
done
code=$(cat "$status_file")
if [ "$code" != 0 ]; then
    echo "FAIL: Esc y ended with '${code}', not 0"
    exit 1
fi
echo "ok: Esc y ends with 0"
echo "1 passed, 0 failed"
