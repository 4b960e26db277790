#!/bin/bash
# The print key of varo.exe in the Windows console under wine, in a tmux
# pane: a command named by a quoted path with blanks gets the sheet; one
# that never ends holds no key (Space goes back to the form at once), and
# Ctrl-C ends the program at once and the command with it; one that leaves a child running
# answers as soon as it has ended itself; one in a folder named in other
# scripts is named in the screen's characters; without VARO_PRINT the sheet
# goes to PowerShell's Out-Printer (a stand-in here) in CRLF lines.
#   print_test.sh WINE VARO_EXE HELPER_EXE
set -u
wine=$1 varo=$(realpath "$2") helper=$(realpath "$3")
. "$(dirname "$0")/pane.sh"
# Names in other scripts reach wine, and come back from the pane, as UTF-8.
export LC_ALL=C.UTF-8

mkdir -p "$work/my tools"
cp "$helper" "$work/my tools/print helper.exe"
tool=$("$wine" winepath -w "$work/my tools/print helper.exe" 2>/dev/null)

# This run's helpers, by the work folder in their path: another run's are not ours.
helpers_running() { pgrep -f "$(basename "$work").*print helper.exe" >/dev/null; }
# Whether they have all ended within the tenths given.
helpers_gone() {
    for _ in $(seq "$1"); do
        helpers_running || return 0
        sleep 0.1
    done
    return 1
}

# VARO_PRINT [FOLDER]: start varo.exe with it (and the folder first on
# PATH) and go to the settings screen.
start() {
    tmux kill-session -t "$session" 2>/dev/null
    rm -f "$work/status"
    printf '%s' "$1" > "$work/print"
    printf '%s' "${2:-}" > "$work/first-on-path"
    tmux new-session -d -s "$session" -x 80 -y 25 \
        "cd '$work'; VARO_PRINT=\"\$(cat print)\" ${2:+WINEPATH=\"\$(cat first-on-path)\"} WINEDEBUG=-all WINEPREFIX='$WINEPREFIX' '$wine' '$varo'; echo \$? > status; sleep 60"
    wait_row 22 "to select the model" || return 1
    for key in Right Enter 1 7 1 . 4 8 7 5 Enter 1 6 6 . 6 8 7 5 Enter; do
        tmux send-keys -t "$session" "$key"
    done
    wait_row 19 "Transmit Settings"
}

start "\"$tool\" > \"printed 2.txt\"" || fail "the settings screen did not come"
tmux send-keys -t "$session" C-p
if wait_row 17 "Printed: sent to \"$tool\"" && [ -s "$work/printed 2.txt" ] &&
    grep -q "171.4875" "$work/printed 2.txt"; then
    pass "a quoted program path with blanks prints"
else
    fail "a quoted program path with blanks: '$(row 17)'"
fi
tmux send-keys -t "$session" Escape
ended_with 0 || fail "Esc did not end the program with 0"

start "\"$tool\" never" || fail "the settings screen did not come"
tmux send-keys -t "$session" C-p
wait_row 17 "Printing: waiting for VARO_PRINT" || fail "no word that the print runs: '$(row 17)'"
helpers_running || fail "the command that never ends is not running"
tmux send-keys -t "$session" x Space
if wait_row 22 "to select the model" "$at_once"; then pass "Space while printing goes back to the form at once"; else fail "Space while printing: '$(row 22)'"; fi
helpers_running || fail "the command did not go on beside the form"
tmux send-keys -t "$session" C-c
if ended_with 130 "$at_once"; then pass "Ctrl-C while printing ends at once with 130"; else fail "Ctrl-C while printing: '$(cat "$work/status" 2>/dev/null)'"; fi
if helpers_gone "$at_once"; then pass "the command ends with the program"; else fail "the command outlived the program"; fi

# Without VARO_PRINT: the system's printing, PowerShell's Out-Printer, here
# a stand-in first on PATH that keeps the sheet it was given.
mkdir -p "$work/stand-in"
cp "$helper" "$work/stand-in/powershell.exe"
printed="$work/stand-in/powershell-printed.txt"
start "" "$("$wine" winepath -w "$work/stand-in" 2>/dev/null)" || fail "the settings screen did not come"
tmux send-keys -t "$session" C-p
if wait_row 17 "Printed: sent to the default printer"; then pass "without VARO_PRINT it prints on the default printer"
else fail "without VARO_PRINT: '$(row 17)'"; fi
if [ "$(head -c 3 "$printed" | od -An -tx1 | tr -d ' ')" = efbbbf ] && grep -q "171.4875" "$printed" &&
    [ "$(grep -c $'\r$' "$printed")" = 25 ] && [ "$(wc -l < "$printed")" = 25 ]; then
    pass "PowerShell got the sheet as UTF-8 with CRLF line ends"
else
    fail "what PowerShell got: $(head -c 200 "$printed" | od -c | head -3)"
fi
tmux send-keys -t "$session" Escape
ended_with 0 || fail "Esc did not end the program with 0"

start "\"$tool\" leave" || fail "the settings screen did not come"
tmux send-keys -t "$session" C-p
# The child holds the output for 15 s, past "at once".
if wait_row 17 "Printed: sent to" "$at_once"; then pass "a command that leaves a child answers at once"; else fail "leaving a child: '$(row 17)'"; fi
tmux send-keys -t "$session" Escape
ended_with 0 || fail "Esc after the print did not end with 0"
pkill -f "$(basename "$work").*print helper.exe hold" 2>/dev/null

# A command in a folder named in other scripts: the answer row shows it as
# code page 437 has its characters, Cyrillic as '?'.
mkdir -p "$work/План José"
cp "$helper" "$work/План José/print helper.exe"
other=$("$wine" winepath -w "$work/План José/print helper.exe" 2>/dev/null)
start "\"$other\" > nul" || fail "the settings screen did not come"
tmux send-keys -t "$session" C-p
if wait_row 17 '\???? José\print helper.exe" > nul'; then pass "a Cyrillic and accented folder shows as the screen has it"
else fail "a Cyrillic and accented folder: '$(row 17)'"; fi
tmux send-keys -t "$session" Escape
ended_with 0 || fail "Esc did not end the program with 0"

summary
