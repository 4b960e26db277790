#!/bin/sh
# A plan as a spreadsheet keeps it. A German LibreOffice saves the sheet as
# CSV with semicolons and decimal commas (then with Excel's "sep=;" line
# before it); an English one saves it as "Unicode text" (UTF-16, tabs,
# decimal points). varo works each out, and LibreOffice in the same
# language opens the result again with every frequency a number in its
# column.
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
# LibreOffice in the language of the locale given first, with a profile of its own.
office() {
    locale=$1
    shift
    LANG=$locale LC_ALL=$locale soffice --headless --norestore \
        "-env:UserInstallation=file://$work/profile" "$@" >"$work/office.log" 2>&1
}
fail() { echo "FAIL: $1"; exit 1; }
# Runs varo over the plan, then opens its output as the locale's user
# does with the filter given, into content.xml.
work_out_and_open() {
    plan=$1 locale=$2 filter=$3
    status=0
    "$varo" --plan "$plan" > "$work/links.csv" || status=$?
    [ "$status" -le 1 ] || fail "varo ended with $status"
    echo "varo wrote:"; cat "$work/links.csv"
    cp "$work/links.csv" "$work/links.txt"
    office "$locale" --infilter="Text - txt - csv (StarCalc):$filter" --convert-to ods --outdir "$work" "$work/links.txt"
    unzip -p "$work/links.ods" content.xml > "$work/content.xml"
}
expect_numbers() {
    for number in 171.4875 166.6875 145.2875 462.4876; do
        grep -q "office:value-type=\"float\" office:value=\"$number\"" "$work/content.xml" ||
            fail "$number is not a number of the sheet ($1)"
    done
    grep -q '<text:p>N9 N7 N5 N3 N2 N0 A5 A2 A1</text:p>' "$work/content.xml" ||
        fail "the links are not in their cell ($1)"
}

# German: semicolons, decimal commas, and Excel's hint kept as the first line.
cp "$sheet" "$work/fleet.fods"
office de_DE.UTF-8 --convert-to ods --outdir "$work" "$work/fleet.fods"
office de_DE.UTF-8 --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' --outdir "$work" "$work/fleet.ods"
echo "LibreOffice saved:"; cat "$work/fleet.csv"
work_out_and_open "$work/fleet.csv" de_DE.UTF-8 '59,34,76,1,,1031'
grep -q '^"Wagen 7; Süd";L330;171,4875;166,6875;N9 N7 N5 N3 N2 N0 A5 A2 A1;145,2875;N9 N6 N2 N0 A2 A1;ok;$' \
    "$work/links.csv" || fail "the first channel is not in the plan's style"
grep -q 'off the 12,5 kHz raster' "$work/links.csv" || fail "the warning has no decimal comma"
expect_numbers "German"
{ printf 'sep=;\r\n'; cat "$work/fleet.csv"; } > "$work/hinted.csv"
"$varo" --plan "$work/hinted.csv" > "$work/hinted-links.csv" || [ $? -le 1 ] || fail "varo failed on the hint"
[ "$(head -n 1 "$work/hinted-links.csv")" = "sep=;" ] || fail "the hint is not the output's first line"
[ "$(tail -n +2 "$work/hinted-links.csv")" = "$(cat "$work/links.csv")" ] || fail "the hint changed the rows"

# English: "Unicode text" (UTF-16 with its mark), tabs and decimal points.
sed 's/fo:language="de" fo:country="DE"/fo:language="en" fo:country="US"/;
     s/<text:p>\([0-9]*\),\([0-9]*\)<\/text:p>/<text:p>\1.\2<\/text:p>/' "$sheet" > "$work/fleet-en.fods"
office en_US.UTF-8 --convert-to ods --outdir "$work" "$work/fleet-en.fods"
office en_US.UTF-8 --convert-to 'csv:Text - txt - csv (StarCalc):9,34,65535,1' --outdir "$work" "$work/fleet-en.ods"
[ "$(head -c 2 "$work/fleet-en.csv" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "LibreOffice did not save UTF-16"
work_out_and_open "$work/fleet-en.csv" en_US.UTF-8 '9,34,76,1,,1033'
grep -q "$(printf 'L330\t171.4875\t166.6875\tN9 N7 N5 N3 N2 N0 A5 A2 A1\t145.2875\t')" "$work/links.csv" ||
    fail "the first channel is not in the plan's style"
grep -q 'off the 12.5 kHz raster' "$work/links.csv" || fail "the warning has no decimal point"
expect_numbers "English"
echo "1 passed, 0 failed"
