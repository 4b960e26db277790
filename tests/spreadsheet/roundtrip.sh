#!/bin/sh
# A plan as a German spreadsheet keeps it: LibreOffice saves the sheet as
# CSV with semicolons and decimal commas, varo works it out, and LibreOffice
# opens the result again with every frequency a number in its column.
#   roundtrip.sh VARO FLEET_FODS
# Exit 77 (skipped) where LibreOffice is not installed.
set -eu
varo=$1 sheet=$2
if ! command -v soffice >/dev/null 2>&1; then
    echo "skipped: no LibreOffice here (apt-get install libreoffice-calc-nogui)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A German LibreOffice, with a profile of its own.
office() {
    LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 soffice --headless --norestore \
        "-env:UserInstallation=file://$work/profile" "$@" >"$work/office.log" 2>&1
}
cp "$sheet" "$work/fleet.fods"
office --convert-to ods --outdir "$work" "$work/fleet.fods"
office --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' --outdir "$work" "$work/fleet.ods"
echo "LibreOffice saved:"; cat "$work/fleet.csv"
status=0
"$varo" --plan "$work/fleet.csv" > "$work/links.csv" || status=$?
[ "$status" -le 1 ] || { echo "FAIL: varo ended with $status"; exit 1; }
echo "varo wrote:"; cat "$work/links.csv"
grep -q '^"Wagen 7; Süd";L330;171,4875;166,6875;N9 N7 N5 N3 N2 N0 A5 A2 A1;145,2875;N9 N6 N2 N0 A2 A1;ok;$' \
    "$work/links.csv" || { echo "FAIL: the first channel is not in the plan's style"; exit 1; }
grep -q 'off the 12,5 kHz raster' "$work/links.csv" || { echo "FAIL: the warning has no decimal comma"; exit 1; }
# Opened again as a German user opens a CSV: semicolons, decimal commas.
mv "$work/links.csv" "$work/links.txt"
office --infilter='Text - txt - csv (StarCalc):59,34,76,1,,1031' --convert-to ods --outdir "$work" "$work/links.txt"
unzip -p "$work/links.ods" content.xml > "$work/content.xml"
for number in 171.4875 166.6875 145.2875 462.4876; do
    grep -q "office:value-type=\"float\" office:value=\"$number\"" "$work/content.xml" ||
        { echo "FAIL: $number is not a number of the sheet"; exit 1; }
done
grep -q '<text:p>N9 N7 N5 N3 N2 N0 A5 A2 A1</text:p>' "$work/content.xml" ||
    { echo "FAIL: the links are not in their cell"; exit 1; }
echo "1 passed, 0 failed"
