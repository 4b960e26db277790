#!/bin/bash
# The installer under wine, in a new wine prefix of its own: msiexec /i puts
# varo.exe and its documents into Program Files\varo, that folder on the
# system's PATH (varo runs by its name from any folder) and an entry among
# the programs to remove; msiexec /x takes all of it away again.
#   msi_test.sh WINE MSI
set -u
wine=$1 msi=$(realpath "$2")
export WINEDEBUG=-all
work=$(mktemp -d)
# New each time: wine's msi leaves a ';' on the PATH at each removal, and
# its cmd searches no further than an empty part of the PATH.
export WINEPREFIX=$work/prefix
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $1"; failed=1; }

"$wine" wineboot -i >/dev/null 2>&1
folder="$WINEPREFIX/drive_c/Program Files/varo"
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
system_path() { "$wine" reg query "$environment" /v PATH 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_[A-Z_]*SZ *//p'; }
# The programs Settings, Apps offers to remove, by name.
listed() {
    "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
        grep -q "DisplayName *REG_SZ *varo "
}
msi_w=$("$wine" winepath -w "$msi" 2>/dev/null)
# From a folder without varo.exe, by its name alone, in a new console.
by_name() { (cd "$work" && "$wine" cmd /c "varo --version" 2>/dev/null | tr -d '\r' | head -n 1); }

before=$(system_path)
"$wine" msiexec /i "$msi_w" /qn
code=$?
[ "$code" = 0 ] || fail "msiexec /i ended with $code"
for name in varo.exe README.txt LICENSE.txt varo-manual.txt fleet.csv; do
    [ -f "$folder/$name" ] || fail "not installed: Program Files\\varo\\$name"
done
[[ "$(system_path)" == *'C:\Program Files\varo'* ]] || fail "the folder is not on the PATH: $(system_path)"
version=$(by_name)
[[ "$version" == "varo "[0-9]* ]] || fail "varo does not run by its name: '$version'"
listed || fail "varo is not among the programs to remove"

"$wine" msiexec /x "$msi_w" /qn
code=$?
[ "$code" = 0 ] || fail "msiexec /x ended with $code"
[ ! -e "$folder" ] || fail "Program Files\\varo is left: $(ls "$folder")"
[[ "$(system_path)" != *'Program Files\varo'* ]] || fail "the folder is left on the PATH: $(system_path)"
[ -z "$(by_name)" ] || fail "varo still runs by its name"
listed && fail "varo is still among the programs to remove"
# Wine's msi leaves the separator it added: the PATH as it was but for a ';' at its end.
[ "$(system_path)" = "$before" ] || [ "$(system_path)" = "$before;" ] ||
    fail "the PATH is not as it was: '$(system_path)', not '$before'"

[ "$failed" = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
