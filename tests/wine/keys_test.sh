#!/bin/bash
# Keys held with Shift, Ctrl or Alt in the Windows console under wine, as
# tmux sends them (the console turns them into key events with their
# modifiers): each that the PC gave a code of its own is refused in the
# transmit field with "Invalid character", the field and its cursor as they
# were (Shift-F1 typed F1's preset, Alt-Left moved the cursor); Shift with
# an arrow is the arrow, as on the PC.
#   keys_test.sh WINE VARO_EXE
set -u
wine=$1 varo=$(realpath "$2")
. "$(dirname "$0")/pane.sh"

field() { wait_row 6 "Frequency:  $1 "; }

tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work'; WINEDEBUG=-all WINEPREFIX='$WINEPREFIX' '$wine' '$varo'; echo \$? > status; sleep 60"
wait_row 22 "to select the model" || fail "the form did not come: '$(row 22)'"
tmux send-keys -t "$session" Right Enter 1 7 1
field 171 || fail "171 was not typed: '$(row 6)'"
for key in S-F1 S-F2 S-F5 S-F8 C-F1 M-F3 C-S-F4 M-Left M-Right M-Home M-End M-Up M-PPage M-IC M-DC C-Left C-Right \
           C-Up C-Down C-Home M-BSpace M-1 M-u; do
    tmux send-keys -t "$session" "$key"
    if ! wait_row 10 "Invalid character"; then
        fail "$key was not refused: row 10 '$(row 10)', row 6 '$(row 6)'"
        break
    fi
    # A digit goes where the cursor was: after 171, and the message goes.
    tmux send-keys -t "$session" 9
    if ! field 1719 || ! wait_row 10 "                  "; then
        fail "after $key: '$(row 6)'"
        break
    fi
    tmux send-keys -t "$session" BSpace
    field 171 || { fail "Backspace after $key: '$(row 6)'"; break; }
    pass "$key refused, the field as it was"
done
tmux send-keys -t "$session" S-Left 5
if field 175; then pass "Shift-Left is Left"; else fail "Shift-Left: '$(row 6)'"; fi
tmux send-keys -t "$session" Escape
wait_row 10 "abort"
tmux send-keys -t "$session" y
ended_with 0 || fail "Esc y ended with '$(cat "$work/status" 2>/dev/null)', not 0"
summary
