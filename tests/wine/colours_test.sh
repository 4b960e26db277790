#!/bin/bash
# The colours of varo.exe in the Windows console under wine, read back
# cell by cell by the check tool in a tmux pane of 80x25: the settings,
# then a print and Space back to the form, which has its own colours
# again; and the same with NO_COLOR=1 in a console whose user chose grey
# on blue (cmd's color 17), where every cell is in those colours, plain,
# bright or reversed.
#   colours_test.sh WINE VARO_EXE CHECK_EXE HELPER_EXE
set -u
wine=$1 varo=$(realpath "$2") check=$3 helper=$(realpath "$4")
. "$(dirname "$0")/pane.sh"

cp "$helper" "$work/print_helper.exe"
varo_w=$("$wine" winepath -w "$varo" 2>/dev/null)

# NAME ENVIRONMENT COMMAND [MONO]: the settings, a print, Space back to
# the form, each screen checked whole with its colours, then Esc y.
run() {
    local name=$1 environment=$2 command=$3 mono=${4:-}
    tmux kill-session -t "$session" 2>/dev/null
    rm -f "$work/status" "$work/printed.txt"
    tmux new-session -d -s "$session" -x 80 -y 25 \
        "cd '$work'; $environment VARO_PRINT='print_helper.exe > printed.txt' WINEDEBUG=-all WINEPREFIX='$WINEPREFIX' $command; echo \$? > status; sleep 60"
    if ! wait_row 22 "to select the model"; then
        fail "$name: the form did not come: '$(row 22)'"
        return
    fi
    for key in Right Enter 1 7 1 . 4 8 7 5 Enter 1 6 6 . 6 8 7 5 Enter; do
        tmux send-keys -t "$session" "$key"
    done
    if "$wine" "$check" typical-settings 30 $mono; then pass "$name: the settings"; else fail "$name: the settings"; fi
    tmux send-keys -t "$session" C-p
    wait_row 17 "Printed: sent to print_helper.exe" && grep -q "171.4875" "$work/printed.txt" ||
        fail "$name: the print: '$(row 17)'"
    tmux send-keys -t "$session" Space
    if "$wine" "$check" back-on-the-form 30 $mono; then pass "$name: back on the form after the print"; else fail "$name: back on the form after the print"; fi
    tmux send-keys -t "$session" Escape
    wait_row 10 "abort"
    tmux send-keys -t "$session" y
    ended_with 0 || fail "$name: Esc y ended with '$(cat "$work/status" 2>/dev/null)', not 0"
}

run "colours" "" "'$wine' '$varo'"
run "NO_COLOR=1" "NO_COLOR=1" "'$wine' cmd /c 'color 17 & $varo_w'" 17

summary
