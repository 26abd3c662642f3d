#!/bin/sh
# Checks wfoldc as a whole command: sh test_wfoldc.sh WFOLDC SOURCE_DIR
set -u
wfoldc=$1
src=$2
case $wfoldc in /*) ;; *) wfoldc=$(pwd)/$wfoldc ;; esac
export TZ=UTC LC_ALL=C
unset SOURCE_DATE_EPOCH

tmp=$(mktemp -d "${TMPDIR:-/tmp}"/wfoldc-test.XXXXXX) || exit 1
trap 'rm -rf "$tmp"' EXIT
# texts not given as options come from the editor's settings store: never the real user's
export XDG_CONFIG_HOME="$tmp/config"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect_status WANTED COMMAND...: runs the command with stdout and stderr in $tmp/out, $tmp/err
expect_status() {
    wanted=$1
    shift
    "$@" >"$tmp/out" 2>"$tmp/err"
    got=$?
    [ "$got" -eq "$wanted" ] || fail "exit $got, not $wanted: $* ($(cat "$tmp/err"))"
}
# has FILE TEXT: the file holds the text (bytes, no pattern; one of its lines, if it has several)
has() { grep -qF -- "$2" "$1" || fail "$1 lacks \"$2\""; }
# has_block FILE TEXT: the file holds the text of several lines as one piece
has_block() {
    case $(cat "$1") in *"$2"*) ;; *) fail "$1 lacks the lines \"$2\"" ;; esac
}

example="$src/examples/foo.cpt"
expected="$src/tests/golden/foo_worked_example.pas"
worked() { SOURCE_DATE_EPOCH=983802600 "$wfoldc" --author Author --email "" --copyright "(c) 2001 Author" "$@"; }

# --- the worked example, byte for byte, to standard output and to a file
expect_status 0 worked "$example"
cmp -s "$tmp/out" "$expected" || fail "the worked example's unit differs from $expected"
[ -s "$tmp/err" ] && fail "stderr not empty: $(cat "$tmp/err")"

mkdir "$tmp/o"
expect_status 0 worked -o "$tmp/o/foo.pas" "$example"
cmp -s "$tmp/o/foo.pas" "$expected" || fail "-o wrote other bytes than the expected unit"
[ -s "$tmp/out" ] && fail "-o also wrote to standard output"
[ "$(ls -A "$tmp/o" | tr '\n' ' ')" = ".wrenfold foo.pas " ] || fail "-o left other files: $(ls -A "$tmp/o")"
cmp -s "$tmp/o/.wrenfold/foo.pas" "$expected" || fail "-o kept another base than the unit it wrote"
# replacing an existing file keeps its permission bits
chmod 600 "$tmp/o/foo.pas"
expect_status 0 worked --output="$tmp/o/foo.pas" "$example"
cmp -s "$tmp/o/foo.pas" "$expected" || fail "--output= did not replace the file"
[ "$(stat -c %a "$tmp/o/foo.pas")" = 600 ] || fail "the replaced file lost its permission bits"

# --- header texts: the editor's first-run defaults (the account's full name from its password
# entry up to the first comma, else its login name; no e-mail), the year from SOURCE_DATE_EPOCH, the
# copyright naming the author in use; UTF-8 options become Windows-1252 bytes
account=$(getent passwd "$(id -u)" | cut -d: -f5 | cut -d, -f1)
case $account in *[!\ ]*) ;; *) account=$(id -un) ;; esac
account=$(printf '%s' "$account" | iconv -f UTF-8 -t CP1252 2>/dev/null || printf '%s' "$account")
copy="$(printf 'Copyright \251 2001') $account"
expect_status 0 env SOURCE_DATE_EPOCH=983802600 "$wfoldc" "$example"
has "$tmp/out" "    $copy"
grep -q "$(printf '^    e-mail: \r$')" "$tmp/out" || fail "the e-mail is not empty: $(grep e-mail: "$tmp/out")"
has "$tmp/out" "  CompanyName = '$account';"
has "$tmp/out" "  Msg := Msg + '$copy' + #10;"
has "$tmp/out" "Date: 05/03/2001 14:30:00"

expect_status 0 env SOURCE_DATE_EPOCH=983802600 "$wfoldc" --author "Zoë" "$example"
has "$tmp/out" "  CompanyName = '$(printf 'Zo\353')';"
has "$tmp/out" "    $(printf 'Copyright \251 2001 Zo\353')"

expect_status 0 env SOURCE_DATE_EPOCH=983802600 "$wfoldc" --author "$(printf '\342\202\254 \344\270\255 \360\237\230\200 \377x')" \
    --copyright "$(printf '\302\251 \305\223')" "$example"
has "$tmp/out" "  CompanyName = '$(printf '\200 ? ? ?x')';"
has "$tmp/out" "  Copyright = '$(printf '\251 \234')';"

# the editor's stored texts stand in for options not given; an empty stored text is ignored, and
# the default copyright names a stored author
mkdir -p "$tmp/config/Tarnwick"
printf '[General]\nAuthor=Zo\303\253 Stored\nEmail=\nPath=/x/y.cpt\n' >"$tmp/config/Tarnwick/Wfold 1.0.conf"
expect_status 0 env SOURCE_DATE_EPOCH=983802600 "$wfoldc" "$example"
has "$tmp/out" "  CompanyName = '$(printf 'Zo\353') Stored';"
has "$tmp/out" "    $(printf 'Copyright \251 2001 Zo\353') Stored"
[ -s "$tmp/err" ] && fail "reading the stored texts wrote to stderr: $(cat "$tmp/err")"
printf '[General]\nAuthor=Zelda\nCopyright=(c) Zelda, 1999\n' >"$tmp/config/Tarnwick/Wfold 1.0.conf"
expect_status 0 env SOURCE_DATE_EPOCH=983802600 "$wfoldc" --author Given "$example"
has "$tmp/out" "  CompanyName = 'Given';"
has "$tmp/out" "    (c) Zelda, 1999"
rm -r "$tmp/config/Tarnwick"

# without SOURCE_DATE_EPOCH the clock is the machine's: this year in the default copyright
expect_status 0 "$wfoldc" "$example"
has "$tmp/out" "Copyright $(printf '\251') $(date +%Y) $account"

# --- the richer example: every type kind, the property count as loaded
expect_status 0 "$wfoldc" "$src/examples/gauge.cpt"
has "$tmp/out" "No of Properties: 11"
has "$tmp/out" "  TMargins = record"
has "$tmp/out" "  ImgList, "
has "$tmp/out" "  TPercent = 0..100;"
[ "$(tail -c 6 "$tmp/out" | od -An -c | tr -d ' \n')" = 'end.\r\n' ] || fail "the unit does not end with end. CR LF"

# a load without properties still succeeds; duplicate names are loaded, and the checks refuse them
printf '[Wrenfold 1.0]\nTBox\nTComponent\nPage\n\n[NewTypes]\nT1,0,Byte\n\n[Properties]\n\n[End]\n' >"$tmp/types_only.cpt"
expect_status 0 "$wfoldc" "$tmp/types_only.cpt"
has "$tmp/out" "No of Properties: 0"
printf '[Wrenfold 1.0]\nTBox\nTComponent\nPage\n\n[NewTypes]\n\n[Properties]\nP,Integer,,,,,F,F,F\nP,Integer,,,,,F,F,F\n\n' >"$tmp/twice.cpt"
expect_status 1 "$wfoldc" "$tmp/twice.cpt"
has "$tmp/err" "twice.cpt: property \"P\": the name \"P\" clashes with property \"P\""
[ -s "$tmp/out" ] && fail "duplicate names still wrote a unit"

# --- refused files: exit 1, the message and the file name on stderr, nothing written
went_wrong="Sorry - something went badly wrong !"
not_mine="This is not one of my files !"
: >"$tmp/empty.cpt"
head -n 13 "$example" >"$tmp/cut.cpt"  # ends right after the last property line
printf '[Wrenfold 1.0]\r\nTFoo\r\nTComponent\r\n' >"$tmp/short.cpt"
head -c 2000 /dev/urandom | tr -d '[\000' >"$tmp/random.cpt"
sed '1s/.*/[Wrenfold 1.1]\r/' "$example" >"$tmp/magic.cpt"
printf '[wrenfold 1.0]\r\n' >"$tmp/lower.cpt"
mkdir "$tmp/folder.cpt"
for case in "missing.cpt:$went_wrong" "folder.cpt:$went_wrong" "empty.cpt:$went_wrong" \
    "cut.cpt:$went_wrong" "short.cpt:$went_wrong" "random.cpt:$not_mine" "magic.cpt:$not_mine" \
    "lower.cpt:$not_mine"; do
    file="$tmp/${case%%:*}"
    message=${case#*:}
    expect_status 1 "$wfoldc" -o "$tmp/refused.pas" "$file"
    has "$tmp/err" "$message"
    has "$tmp/err" "$file"
    [ -e "$tmp/refused.pas" ] && fail "a refused file wrote $tmp/refused.pas"
    [ -s "$tmp/out" ] && fail "a refused file wrote to standard output"
    expect_status 1 "$wfoldc" "$file"
    [ -s "$tmp/out" ] && fail "a refused file wrote to standard output"
done
has "$tmp/err" "$tmp/lower.cpt: $not_mine"

# an output file that cannot be made
expect_status 1 "$wfoldc" -o "$tmp/nowhere/x.pas" "$example"
has "$tmp/err" "Cannot create file \"$tmp/nowhere/x.pas\". The folder \"$tmp/nowhere\" does not exist."

# --- targets: the Delphi 1-5 unit is the default, with its design-time code; the others keep that
# code in a registration unit beside the unit (with -o); for Lazarus it and the design-time package go
# into design/ beside the unit, the runtime package beside the unit
expect_status 0 worked --target delphi5 "$example"
cmp -s "$tmp/out" "$expected" || fail "--target delphi5 differs from the default unit"
expect_status 0 worked --target delphi "$example"
has "$tmp/out" "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs;"
grep -q "Register\|DesignIntf" "$tmp/out" && fail "the Delphi 6 unit holds design-time code"
mkdir "$tmp/d6"
expect_status 0 worked --target delphi -o "$tmp/d6/Foo.pas" "$example"
[ "$(ls -A "$tmp/d6" | tr '\n' ' ')" = ".wrenfold Foo.pas FooReg.pas " ] || fail "-o for Delphi 6 wrote: $(ls -A "$tmp/d6")"
has "$tmp/d6/FooReg.pas" "  Classes, DesignIntf, DesignEditors, Foo;"
has "$tmp/d6/FooReg.pas" "  RegisterComponents('Samples', [TFoo]);"
mkdir "$tmp/laz"
expect_status 0 worked --target lazarus -o "$tmp/laz/Foo.pas" --package "$tmp/laz/foopkg.lpk" "$example"
has "$tmp/laz/Foo.pas" "{\$mode delphi}"
has "$tmp/laz/Foo.pas" "  SysUtils, Classes, Graphics, Controls, Forms, Dialogs;"
has "$tmp/laz/Foo.pas" "  Msg := Msg + 'Copyright $(printf '\302\251') 2001 Author' + #10;"
has "$tmp/laz/design/FooReg.pas" "  Classes, LResources, PropEdits, Foo;"
has "$tmp/laz/foopkg.lpk" '<Name Value="foopkg"/>'
has "$tmp/laz/foopkg.lpk" '<Filename Value="Foo.pas"/>'
has "$tmp/laz/foopkg.lpk" '<UnitName Value="Foo"/>'
has "$tmp/laz/foopkg.lpk" '<PackageName Value="LCL"/>'
grep -q "IDEIntf\|HasRegisterProc" "$tmp/laz/foopkg.lpk" && fail "the runtime package is a design-time package"
has "$tmp/laz/design/foopkg_dsgn.lpk" '<Name Value="foopkg_dsgn"/>'
has "$tmp/laz/design/foopkg_dsgn.lpk" '<Filename Value="FooReg.pas"/>'
has "$tmp/laz/design/foopkg_dsgn.lpk" '<DefaultFilename Value="../foopkg.lpk"/>'
has "$tmp/laz/design/foopkg_dsgn.lpk" '<PackageName Value="foopkg"/>'
has "$tmp/laz/design/foopkg_dsgn.lpk" '<PackageName Value="IDEIntf"/>'
[ "$(cd "$tmp/laz" && find . -type f | sort | tr '\n' ' ')" = \
    "./.wrenfold/Foo.pas ./.wrenfold/foopkg.lpk ./Foo.pas ./design/.wrenfold/FooReg.pas ./design/.wrenfold/foopkg_dsgn.lpk ./design/FooReg.pas ./design/foopkg_dsgn.lpk ./foopkg.lpk " ] ||
    fail "-o --package for Lazarus wrote: $(cd "$tmp/laz" && find . -type f)"
expect_status 0 worked --target=lazarus -o "$tmp/laz/Foo2.pas" "$example"
cmp -s "$tmp/laz/Foo.pas" "$tmp/laz/Foo2.pas" || fail "the Lazarus unit differs with and without --package"
# a file not named after its unit is written, with a warning
has "$tmp/err" 'warning: The file name "Foo2" differs from the unit name "Foo"'
[ -s "$tmp/laz/design/FooReg.pas" ] || fail "no registration unit in design/ beside Foo2.pas"
for args in "--target delphi7" "--target lazarus --package $tmp/laz/p.lpk" "--package $tmp/laz/p.lpk -o $tmp/laz/Foo.pas"; do
    # shellcheck disable=SC2086
    expect_status 2 "$wfoldc" $args "$example"
    has "$tmp/err" "usage: wfoldc"
done
# a package the plan refuses is one line that says why, without the usage text
for args in "--package $tmp/p.lpk" "--package $tmp/laz/p.txt" "--package $tmp/laz/foo.lpk" "--package $tmp/laz/9lives.lpk"; do
    # shellcheck disable=SC2086
    expect_status 2 "$wfoldc" --target lazarus -o "$tmp/laz/Foo.pas" $args "$example"
    [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "a refused $args is not one line: $(cat "$tmp/err")"
done
has "$tmp/err" "is not a Pascal identifier"
expect_status 2 "$wfoldc" --target lazarus -o "$tmp/laz/Foo.pas" --package "$tmp/laz/foo.lpk" "$example"
has "$tmp/err" 'wfoldc: The package cannot have the name of its unit "Foo".'
# a unit into a folder that does not exist names that folder, not the design folder in it
expect_status 1 "$wfoldc" --target lazarus -o "$tmp/nowhere/Foo.pas" "$example"
has "$tmp/err" "The folder \"$tmp/nowhere\" does not exist."
expect_status 1 "$wfoldc" --target lazarus -o nowhere/Foo.pas "$example"
has "$tmp/err" "The folder \"nowhere\" does not exist."
[ -e "$tmp/p.lpk" ] || [ -e "$tmp/laz/p.lpk" ] || [ -e "$tmp/laz/foo.lpk" ] || [ -e "$tmp/laz/design/p_dsgn.lpk" ] &&
    fail "a refused --package wrote a file"

# --- usage
for args in "" "--author" "-o" "--bogus $example" "$example $example" "-x $example"; do
    # shellcheck disable=SC2086
    expect_status 2 "$wfoldc" $args
    has "$tmp/err" "usage: wfoldc [--author TEXT] [--email TEXT] [--copyright TEXT] [--target delphi5|delphi|lazarus]"
    [ -s "$tmp/out" ] && fail "usage error wrote to standard output: $args"
done
expect_status 2 env SOURCE_DATE_EPOCH=yesterday "$wfoldc" "$example"
has "$tmp/err" "SOURCE_DATE_EPOCH"
# a file name that starts with a dash, after --
cp "$example" "$tmp/-dash.cpt"
(cd "$tmp" && "$wfoldc" -- -dash.cpt >/dev/null 2>&1) || fail "-- did not end the options"

expect_status 0 "$wfoldc" --help
has "$tmp/out" "usage: wfoldc [--author TEXT] [--email TEXT] [--copyright TEXT] [--target delphi5|delphi|lazarus]"
[ -s "$tmp/err" ] && fail "--help wrote to stderr"
# --ancestors prints the target's table, one class a line: name, unit, kind.
expect_status 0 "$wfoldc" --ancestors --target lazarus
has "$tmp/out" "$(printf 'TCustomPanel\tExtCtrls\twindowed control')"
has "$tmp/out" "$(printf 'TFont\tGraphics\tnot a component')"
grep -q '^TTable' "$tmp/out" && fail "the Lazarus table lists TTable"
expect_status 0 "$wfoldc" --ancestors
has "$tmp/out" "$(printf 'TMaskEdit\tMask\twindowed control')"
expect_status 2 "$wfoldc" --ancestors "$example"
# An ancestor that cannot make a palette component writes nothing; the [Ancestor] section gives the
# unit of one the table does not know, and the published members.
sed '3s/.*/TFont\r/' "$example" >"$tmp/font.cpt"
expect_status 1 "$wfoldc" -o "$tmp/Font.pas" "$tmp/font.cpt"
has "$tmp/err" 'ancestor "TFont": TFont is not a component'
[ -e "$tmp/Font.pas" ] && fail "a refused ancestor wrote $tmp/Font.pas"
sed '3s/.*/TMyBase\r/' "$example" >"$tmp/mybase.cpt"
printf '[Ancestor]\r\nUnit=MyBase\r\n' >>"$tmp/mybase.cpt"
expect_status 0 "$wfoldc" --target lazarus "$tmp/mybase.cpt"
has "$tmp/out" "  MyBase, ThingUnit, "
expect_status 0 "$wfoldc" --version
[ "$(cat "$tmp/out")" = "wfoldc 0.99" ] || fail "--version printed \"$(cat "$tmp/out")\""

# --- the palette icon: --icon writes the IDE's icon file beside the unit and nothing without -o
icons="$src/examples/icons"
mkdir "$tmp/icon"
expect_status 0 worked --icon 24="$icons/tgaugepanel24.png" --icon=48="$icons/tgaugepanel48.png" \
    -o "$tmp/icon/GaugePanel.pas" "$src/examples/gauge.cpt"
[ -s "$tmp/icon/GaugePanel.dcr" ] || fail "--icon wrote no GaugePanel.dcr"
has "$tmp/icon/GaugePanel.pas" '{$R *.dcr}'
if command -v x86_64-w64-mingw32-windres >/dev/null; then
    x86_64-w64-mingw32-windres -J res -O rc -i "$tmp/icon/GaugePanel.dcr" >"$tmp/icon/listing" 2>&1 ||
        fail "windres cannot read the .dcr: $(cat "$tmp/icon/listing")"
    for name in TGAUGEPANEL TGAUGEPANEL16 TGAUGEPANEL32 TGAUGEPANEL_PNG TGAUGEPANEL16_PNG TGAUGEPANEL24_PNG \
        TGAUGEPANEL32_PNG; do
        has "$tmp/icon/listing" "Name: \"$name\""
    done
else
    fail "x86_64-w64-mingw32-windres not found: install binutils-mingw-w64-x86-64"
fi
# {$R *.dcr} finds the resource file named as the unit's source file, whatever the unit's name
expect_status 0 worked --icon 24="$icons/tgaugepanel24.png" -o "$tmp/icon/Dial.pas" "$src/examples/gauge.cpt"
[ -s "$tmp/icon/Dial.dcr" ] || fail "the .dcr is not named as the unit's file Dial.pas: $(ls "$tmp/icon")"
# for Delphi 6 and later the registration unit names the .dcr
mkdir "$tmp/icon/d6"
expect_status 0 worked --target delphi --icon 24="$icons/tgaugepanel24.png" -o "$tmp/icon/d6/GaugePanel.pas" \
    "$src/examples/gauge.cpt"
has "$tmp/icon/d6/GaugePanelReg.pas" '{$R GaugePanel.dcr}'
grep -qF '{$R' "$tmp/icon/d6/GaugePanel.pas" && fail "the Delphi 6 component unit links the icons"
[ -s "$tmp/icon/d6/GaugePanel.dcr" ] || fail "no GaugePanel.dcr beside the Delphi 6 unit"
# the .res is named in the registration unit's {$R} line, after the unit, whatever the file's name,
# and sits beside it in design/
mkdir "$tmp/icon/laz"
expect_status 0 worked --target lazarus --icon 24="$icons/tgaugepanel24.png" -o "$tmp/icon/laz/Dial.pas" \
    "$src/examples/gauge.cpt"
res=$(sed -n 's/.*{\$R \(.*\)}.*/\1/p' "$tmp/icon/laz/design/GaugePanelReg.pas" | tr -d '\r')
[ "$res" = gaugepanel_icon.res ] && [ -s "$tmp/icon/laz/design/$res" ] ||
    fail "the {\$R} line names \"$res\", which is not beside the registration unit"
# without an icon, the same unit as ever and no icon file
expect_status 0 worked -o "$tmp/icon/Plain.pas" "$src/examples/gauge.cpt"
grep -qF '{$R' "$tmp/icon/Plain.pas" && fail "a unit without an icon links a resource"
[ -e "$tmp/icon/Plain.dcr" ] && fail "an icon file without an icon"
# a refused icon writes nothing
expect_status 1 worked --icon 36="$icons/tgaugepanel24.png" -o "$tmp/icon/Refused.pas" "$src/examples/gauge.cpt"
has "$tmp/err" "tgaugepanel24.png: is 24 $(printf '\303\227') 24 pixels, must be 36 $(printf '\303\227') 36"
[ -e "$tmp/icon/Refused.pas" ] && fail "a refused icon still wrote the unit"
for args in "--icon 30=$icons/tgaugepanel24.png -o $tmp/icon/U.pas" "--icon 24 -o $tmp/icon/U.pas" \
    "--icon 24= -o $tmp/icon/U.pas" "--icon 24=$icons/tgaugepanel24.png"; do
    # shellcheck disable=SC2086
    expect_status 2 "$wfoldc" $args "$src/examples/gauge.cpt"
    has "$tmp/err" "--icon"
done
expect_status 0 "$wfoldc" --help
has "$tmp/out" "--icon SIZE=FILE.png"

# the component file's [Icon] section gives the icon: paths from the file's folder (not the
# working folder); for Lazarus the .res goes into design/ and the design-time package lists it; it is
# the file lazres writes for the same PNG files and names
mkdir "$tmp/rb"
(cd "$tmp" && worked --target lazarus -o rb/RatingBar.pas --package rb/ratingbarpkg.lpk \
    "$src/examples/ratingbar.cpt" >"$tmp/out" 2>"$tmp/err") || fail "the file's icon: $(cat "$tmp/err")"
has "$tmp/rb/design/RatingBarReg.pas" '{$R ratingbar_icon.res}'
grep -qF 'ratingbar_icon' "$tmp/rb/RatingBar.pas" && fail "the component unit links the icon"
has "$tmp/rb/design/ratingbarpkg_dsgn.lpk" '<Filename Value="ratingbar_icon.res"/>'
has "$tmp/rb/design/ratingbarpkg_dsgn.lpk" '<Files Count="2">'
(cd "$src/examples/icons" && lazres "$tmp/rb/lazres.res" tratingbar24.png=TRatingBar \
    tratingbar36.png=TRatingBar_150 tratingbar48.png=TRatingBar_200 >/dev/null) || fail "lazres failed"
cmp -s "$tmp/rb/lazres.res" "$tmp/rb/design/ratingbar_icon.res" || fail "the file's icon's .res differs from lazres's"
# on standard output there is no folder for the icon's file: the unit without the icon
expect_status 0 worked --target lazarus "$src/examples/ratingbar.cpt"
grep -qF '{$R' "$tmp/out" && fail "a unit on standard output links an icon file"
# --icon replaces the whole section: the .res holds the one size given
mkdir "$tmp/rb2"
expect_status 0 worked --target lazarus --icon 24="$icons/tgaugepanel24.png" -o "$tmp/rb2/RatingBar.pas" \
    "$src/examples/ratingbar.cpt"
(cd "$src/examples/icons" && lazres "$tmp/rb2/lazres.res" tgaugepanel24.png=TRatingBar >/dev/null) ||
    fail "lazres failed"
cmp -s "$tmp/rb2/lazres.res" "$tmp/rb2/design/ratingbar_icon.res" || fail "--icon kept more of the file's icon"
# a PNG of the file that is not there is named, exit 1, and nothing is written
mkdir "$tmp/rb3"
cp "$src/examples/ratingbar.cpt" "$tmp/rb3/"
expect_status 1 worked --target lazarus -o "$tmp/rb3/RatingBar.pas" "$tmp/rb3/ratingbar.cpt"
has "$tmp/err" "Cannot find the icon file $tmp/rb3/icons/tratingbar24.png !"
[ -e "$tmp/rb3/RatingBar.pas" ] && fail "a missing icon file still wrote the unit"
[ -e "$tmp/rb3/design" ] && fail "a missing icon file still wrote an icon file"

# --- the output file: special files refused, links followed, owner kept, nothing left behind
mkdir "$tmp/s"
not_regular="Not a regular file"
mkfifo "$tmp/s/fifo.pas"
ln -s fifo.pas "$tmp/s/to-fifo.pas"
specials="fifo.pas to-fifo.pas"
if mknod "$tmp/s/null.pas" c 1 3 2>/dev/null; then specials="$specials null.pas"; fi  # root only
for name in $specials; do
    expect_status 1 "$wfoldc" -o "$tmp/s/$name" "$example"
    has "$tmp/err" "Cannot create file \"$tmp/s/$name\". $not_regular"
done
[ -p "$tmp/s/fifo.pas" ] || fail "the FIFO was replaced"
[ -L "$tmp/s/to-fifo.pas" ] || fail "the link to the FIFO was replaced"
case $specials in *null.pas*) [ -c "$tmp/s/null.pas" ] || fail "the character device was replaced" ;; esac
[ "$(ls -A "$tmp/s" | wc -l)" -eq "$(echo $specials | wc -w)" ] || fail "refusing left files: $(ls -A "$tmp/s")"
# a link to a file that does not exist yet: the file is made where it points, the link stays
ln -s new.pas "$tmp/s/dangling.pas"
expect_status 0 worked -o "$tmp/s/dangling.pas" "$example"
[ -L "$tmp/s/dangling.pas" ] || fail "the dangling link was replaced by a file"
cmp -s "$tmp/s/new.pas" "$expected" || fail "the dangling link's file was not written"
# root saving over another user's file leaves it theirs
if [ "$(id -u)" -eq 0 ]; then
    cp "$expected" "$tmp/s/theirs.pas"
    chown 1234:5678 "$tmp/s/theirs.pas"
    expect_status 0 worked --replace -o "$tmp/s/theirs.pas" "$example"
    [ "$(stat -c %u:%g "$tmp/s/theirs.pas")" = 1234:5678 ] || fail "the replaced file now belongs to $(stat -c %u:%g "$tmp/s/theirs.pas")"
fi

# --- updating a unit the user edited: merged through its kept base, conflicts exit 3
mkdir "$tmp/m"
expect_status 0 worked -o "$tmp/m/Foo.pas" "$example"
# the user adds a line after "implementation"; the description's e-mail changes
sed -i 's/^implementation\r$/implementation\r\n\/\/ my own line\r/' "$tmp/m/Foo.pas"
expect_status 0 worked --email a@example.org -o "$tmp/m/Foo.pas" "$example"
has "$tmp/m/Foo.pas" "// my own line"
has "$tmp/m/Foo.pas" "a@example.org"
has "$tmp/err" "merged $tmp/m/Foo.pas with your edits: 1 of your lines kept"
# both change the e-mail line: exit 3, the file as it was, the region listed with its lines
sed -i 's/a@example.org/mine@example.org/' "$tmp/m/Foo.pas"
cp "$tmp/m/Foo.pas" "$tmp/m/before"
line=$(grep -an "mine@example.org" "$tmp/m/Foo.pas" | head -n 1 | cut -d: -f1)
expect_status 3 worked --email new@example.org -o "$tmp/m/Foo.pas" "$example"
cmp -s "$tmp/m/Foo.pas" "$tmp/m/before" || fail "a conflict changed the file"
has "$tmp/err" "2 conflicting regions"
has "$tmp/err" "  mine: line $line"
has "$tmp/err" "  new: line $line"
has "$tmp/err" "mine@example.org"
has "$tmp/err" "new@example.org"
# with --conflict-markers the file holds both sides, and the exit status still says so
expect_status 3 worked --email new@example.org --conflict-markers -o "$tmp/m/Foo.pas" "$example"
has "$tmp/m/Foo.pas" "<<<<<<< mine"
has "$tmp/m/Foo.pas" "mine@example.org"
has "$tmp/m/Foo.pas" "new@example.org"
has "$tmp/m/Foo.pas" "// my own line"
# the summary names the properties the description added and removed
mkdir "$tmp/c"
expect_status 0 worked -o "$tmp/c/Foo.pas" "$example"
sed -e '/^Caption,/d' -e 's/^\(Size,.*\)\r$/\1\r\nCount,Integer,3,,,,F,F,F\r/' "$example" >"$tmp/c/v2.cpt"
sed -i 's/^implementation\r$/implementation\r\n\/\/ my own line\r/' "$tmp/c/Foo.pas"
expect_status 0 worked -o "$tmp/c/Foo.pas" "$tmp/c/v2.cpt"
has "$tmp/err" "1 of your lines kept"
has "$tmp/err" "wfoldc: properties added: Count"
has "$tmp/err" "wfoldc: properties removed: Caption"
has "$tmp/c/Foo.pas" "// my own line"
# an update that changes a default says what saved forms will read
sed 's/^Count,Integer,3,/Count,Integer,4,/' "$tmp/c/v2.cpt" >"$tmp/c/v2b.cpt"
expect_status 0 worked -o "$tmp/c/Foo.pas" "$tmp/c/v2b.cpt"
has "$tmp/err" "wfoldc: Count: default 3 $(printf '\342\206\222') 4; forms saved with the old default will read 4"
expect_status 0 worked -o "$tmp/c/Foo.pas" "$tmp/c/v2.cpt"
# the user and the description both change Size's default in the constructor: exit 3, the file as it
# was, the region listed with its line in each text; with --conflict-markers both sides are written
sed 's/^Size,Integer,10,/Size,Integer,12,/' "$tmp/c/v2.cpt" >"$tmp/c/v3.cpt"
sed -i 's/^  FSize := 10;\r$/  FSize := 20;\r/' "$tmp/c/Foo.pas"
cp "$tmp/c/Foo.pas" "$tmp/c/before"
mine_line=$(grep -an '^  FSize := 20;' "$tmp/c/Foo.pas" | cut -d: -f1)
new_line=$(worked "$tmp/c/v3.cpt" | grep -an '^  FSize := 12;' | cut -d: -f1)
[ -n "$mine_line" ] && [ -n "$new_line" ] || fail "the constructor's Size line was not found"
expect_status 3 worked -o "$tmp/c/Foo.pas" "$tmp/c/v3.cpt"
cmp -s "$tmp/c/Foo.pas" "$tmp/c/before" || fail "a conflict on a constructor default changed the file"
cmp -s "$tmp/c/.wrenfold/Foo.pas" "$tmp/c/before" && fail "the base was replaced by the user's file"
has "$tmp/err" "1 conflicting region"
has_block "$tmp/err" "  mine: line $mine_line
    |   FSize := 20;
  new: line $new_line
    |   FSize := 12;"
expect_status 3 worked --conflict-markers -o "$tmp/c/Foo.pas" "$tmp/c/v3.cpt"
tr -d '\r' <"$tmp/c/Foo.pas" >"$tmp/c/lf"
has_block "$tmp/c/lf" "<<<<<<< mine
  FSize := 20;
=======
  FSize := 12;
>>>>>>> new"
has "$tmp/c/lf" "read FSize write SetSize default 12;"
has "$tmp/c/lf" "// my own line"
# a file without a kept base is refused and left as it is; --replace writes over it
mkdir "$tmp/m2"
printf 'old unit\r\n' >"$tmp/m2/Foo.pas"
expect_status 2 worked -o "$tmp/m2/Foo.pas" "$example"
has "$tmp/err" "--replace"
[ "$(cat "$tmp/m2/Foo.pas")" = "$(printf 'old unit\r')" ] || fail "a unit without a kept base was changed"
[ "$(ls -A "$tmp/m2")" = "Foo.pas" ] || fail "the refusal left: $(ls -A "$tmp/m2")"
expect_status 0 worked --replace -o "$tmp/m2/Foo.pas" "$example"
cmp -s "$tmp/m2/Foo.pas" "$expected" || fail "--replace wrote other bytes than the expected unit"
cmp -s "$tmp/m2/.wrenfold/Foo.pas" "$expected" || fail "--replace kept no new base"
# the same description and clock twice onto an unedited unit gives the same bytes
expect_status 0 worked -o "$tmp/m2/Foo.pas" "$example"
cmp -s "$tmp/m2/Foo.pas" "$expected" || fail "writing an unedited unit again changed its bytes"

# a file-size limit is a write error: exit 1 with "File too large", the old file intact, no temporary
mkdir "$tmp/f"
printf 'old unit\r\n' >"$tmp/f/unit.pas"
limited() { sh -c 'ulimit -f 4 && exec "$0" "$@"' "$wfoldc" "$@"; }  # 2048 bytes
expect_status 1 limited --replace -o "$tmp/f/unit.pas" "$src/examples/gauge.cpt"
has "$tmp/err" "Cannot write file \"$tmp/f/unit.pas\". File too large"
[ "$(cat "$tmp/f/unit.pas")" = "$(printf 'old unit\r')" ] || fail "the file-size limit changed the old file"
[ "$(ls -A "$tmp/f")" = "unit.pas" ] || fail "the file-size limit left: $(ls -A "$tmp/f")"
expect_status 1 limited "$src/examples/gauge.cpt"
has "$tmp/err" "cannot write the unit to standard output. File too large"

# killed while it writes a large unit, nothing is left beside the old file. The signal goes only
# once the temporary file is open (its descriptor in /proc/PID/fd names the unit's folder): a process
# still loading, or already done, proves nothing, and the round is run again with an input four times
# larger. A job started in the background ignores SIGINT unless given its usual action back.
big() {  # big PROPERTIES: a component file of that many properties in $tmp/big.cpt
    {
        printf '[Wrenfold 1.0]\r\nTBig\r\nTComponent\r\nPage\r\n\r\n[NewTypes]\r\n\r\n[Properties]\r\n'
        seq 1 "$1" | sed 's/.*/P&,Integer,1,,SetP&,,T,T,F\r/'
        printf '\r\n[End]\r\n'
    } >"$tmp/big.cpt"
}
mkdir "$tmp/k"
for sig in KILL INT TERM HUP; do
    properties=100000
    caught=""
    while [ -z "$caught" ] && [ "$properties" -le 1600000 ]; do
        big "$properties"
        printf 'old unit\r\n' >"$tmp/k/unit.pas"
        env --default-signal=INT "$wfoldc" --replace -o "$tmp/k/unit.pas" "$tmp/big.cpt" >/dev/null 2>&1 &
        pid=$!
        # until the temporary file is open, or the process has ended
        until ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF "$tmp/k/"; do
            kill -0 "$pid" 2>/dev/null && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" != Z ] || break
            sleep 0.01
        done
        open=""
        ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF "$tmp/k/" && open=yes
        [ "$open" ] && kill -s "$sig" "$pid"
        wait "$pid"
        status=$?
        # caught: the temporary file was open when the signal went, and the signal ended it
        if [ "$open" ] && [ "$status" -gt 128 ]; then
            caught=yes
        else
            echo "note: SIG$sig: wfoldc not caught writing $properties properties, trying 4 times as many" >&2
            properties=$((properties * 4))
        fi
    done
    if [ -z "$caught" ]; then
        fail "SIG$sig: wfoldc was never caught with its temporary file open"
        continue
    fi
    [ "$(cat "$tmp/k/unit.pas")" = "$(printf 'old unit\r')" ] || fail "SIG$sig changed the old file"
    # the folder of the kept base is made before the files are written, and a killed process cannot
    # take it away again: it may stay, empty
    rmdir "$tmp/k/.wrenfold" 2>/dev/null
    [ "$(ls -A "$tmp/k")" = "unit.pas" ] || fail "SIG$sig left: $(ls -A "$tmp/k")"
done
# a large component file gives its whole unit
big 150000
"$wfoldc" "$tmp/big.cpt" >"$tmp/big.pas" 2>"$tmp/err" || fail "a large component file: $(cat "$tmp/err")"
[ "$(tail -n 1 "$tmp/big.pas")" = "$(printf 'end.\r')" ] || fail "the unit of a large component file is cut short"
[ "$(grep -c '^    Property P[0-9]*: Integer read FP[0-9]* write SetP[0-9]* default 1;' "$tmp/big.pas")" = 150000 ] ||
    fail "the unit of a large component file lacks properties"
# short of memory at any point (the limit goes down step by step): exit 1 with the message and
# nothing written, or the whole unit; never a crash
mkdir "$tmp/lim"
limit=400000
while [ "$limit" -ge 80000 ]; do
    sh -c 'ulimit -v "$0" && exec "$1" -o "$2" "$3"' "$limit" "$wfoldc" "$tmp/lim/Big.pas" "$tmp/big.cpt" \
        >/dev/null 2>"$tmp/err"
    status=$?
    case $status in
    0) [ "$(tail -n 1 "$tmp/lim/Big.pas")" = "$(printf 'end.\r')" ] || fail "ulimit -v $limit: the unit is cut short" ;;
    1)
        # short while loading, the message names the component file
        has "$tmp/err" "$went_wrong ("
        grep -qE "^wfoldc: ($tmp/big.cpt: )?$went_wrong \(" "$tmp/err" || fail "ulimit -v $limit: $(cat "$tmp/err")"
        [ -z "$(ls -A "$tmp/lim")" ] || fail "ulimit -v $limit left: $(ls -A "$tmp/lim")"
        ;;
    *) fail "ulimit -v $limit: exit $status: $(cat "$tmp/err")" ;;
    esac
    rm -rf "$tmp/lim" && mkdir "$tmp/lim"
    limit=$((limit - 40000))
done
rm -f "$tmp/big.cpt" "$tmp/big.pas"

# --- reading: a NUL ends the text, and reading stops there
expect_status 1 sh -c 'ulimit -v 2000000 && exec timeout 20 "$0" "$@"' "$wfoldc" /dev/zero
has "$tmp/err" "/dev/zero: $went_wrong (line 1 is missing)"
printf '[Wrenfold 1.0]\r\nTNul\r\nTComponent\r\nPage\r\n\r\n[NewTypes]\r\n\r\n[Properties]\r\n\r\n\000garbage' >"$tmp/nul.cpt"
expect_status 0 "$wfoldc" "$tmp/nul.cpt"
has "$tmp/out" "unit Nul;"
# 10 MB of bare line ends, refused at the first line or read as an empty description: the peak
# memory stays within 64 MB above what a tiny file takes (about 10 times the 6.7 MB measured; a
# reader that held a record per line would take hundreds)
head -c 10485760 /dev/zero | tr '\000' '\n' >"$tmp/ends.cpt"
{ printf '[Wrenfold 1.0]\nTEnds\nTComponent\nPage\n\n[NewTypes]\n\n[Properties]\n'; cat "$tmp/ends.cpt"; } >"$tmp/ends2.cpt"
peak() { /usr/bin/time -f %M -o "$tmp/mem" "$wfoldc" "$@" >/dev/null 2>&1; tail -n 1 "$tmp/mem"; }
if [ -x /usr/bin/time ]; then
    base=$(peak "$example")
    for f in ends.cpt ends2.cpt; do
        kb=$(peak "$tmp/$f")
        [ "$kb" -le $((base + 65536)) ] || fail "$f: peak $kb KB, a tiny file takes $base KB"
    done
else
    fail "/usr/bin/time is missing (scripts/install-deps installs it)"
fi
rm -f "$tmp/ends.cpt" "$tmp/ends2.cpt"

# a record type of 10 MB (360,000 fields of their own names) splits and is checked in linear time
# (quadratic took over a minute): a guard of 6 s of processor time, about 10 times the 0.52 to
# 0.64 s measured with the field checks, which a loaded machine does not stretch as it stretches
# the time on the clock (120 s of that only end a process that hangs)
{
    printf '[Wrenfold 1.0]\r\nTRec\r\nTComponent\r\nPage\r\n\r\n[NewTypes]\r\nTBig,2,'
    seq 360000 | awk '{ printf "    Field%d: Integer;CRLF", $1 }'
    printf '\r\n\r\n[Properties]\r\n\r\n[End]\r\n'
} >"$tmp/record.cpt"
expect_status 0 sh -c 'ulimit -t 6 && exec timeout 120 "$0" "$@"' "$wfoldc" -o "$tmp/record.pas" "$tmp/record.cpt"
[ "$(grep -c '^    Field[0-9]*: Integer;' "$tmp/record.pas")" -eq 360000 ] || fail "the long record lost lines"
rm -f "$tmp/record.cpt" "$tmp/record.pas"

# --- the clock text of a UTF-8 locale reaches the unit in Windows-1252. The locale is made in a
# folder of the test's own where the machine can make it (localedef and the locale sources).
mkdir "$tmp/loc"
if localedef -i el_GR -f UTF-8 "$tmp/loc/el_GR.UTF-8" >/dev/null 2>&1; then
    expect_status 0 env LOCPATH="$tmp/loc" LC_ALL=el_GR.UTF-8 SOURCE_DATE_EPOCH=983802600 "$wfoldc" "$example"
    grep -a -e '^Date: ' -e 'Build date: ' "$tmp/out" | tr -d '\r' >"$tmp/dates"
    [ "$(wc -l <"$tmp/dates")" -eq 2 ] || fail "the Greek unit lacks its date lines"
    LC_ALL=C grep -q '[^ -~]' "$tmp/dates" && fail "the Greek date lines carry bytes beyond ASCII: $(cat "$tmp/dates")"
    has "$tmp/dates" "?"
else
    echo "note: no el_GR.UTF-8 locale could be made here; the conversion is tested in core_tests" >&2
fi

# --- SOURCE_DATE_EPOCH up to the last second of the year 9999
expect_status 0 env TZ=UTC SOURCE_DATE_EPOCH=253402300799 "$wfoldc" "$example"
has "$tmp/out" "Date: 31/12/9999 23:59:59"
for epoch in 253402300800 99999999999999 99999999999999999999999; do
    expect_status 2 env TZ=UTC SOURCE_DATE_EPOCH=$epoch "$wfoldc" "$example"
    has "$tmp/err" "wfoldc: SOURCE_DATE_EPOCH is beyond the year 9999"
    [ -s "$tmp/out" ] && fail "SOURCE_DATE_EPOCH=$epoch wrote a unit"
done
expect_status 2 env TZ=Asia/Tokyo SOURCE_DATE_EPOCH=253402300799 "$wfoldc" "$example"  # 10000 there

# ==== checks before anything is written, and icon files that are not what they claim ====
# These files live in the build tree: the icon cases make a 2 GB and a 300 MB sparse file.
hostile=$(mktemp -d "$PWD/wfoldc-hostile.XXXXXX") || exit 1
trap 'rm -rf "$tmp" "$hostile"' EXIT
h=$hostile
# cpt FILE COMPONENT PROPERTY-LINE...: a component file without types
cpt() {
    f=$1 c=$2
    shift 2
    {
        printf '[Wrenfold 1.0]\r\n%s\r\nTComponent\r\nPage\r\n\r\n[NewTypes]\r\n\r\n[Properties]\r\n' "$c"
        for line in "$@"; do printf '%s\r\n' "$line"; done
        printf '\r\n[End]\r\n'
    } >"$f"
}
# --- an error names the property and what is wrong, exit 1, nothing written (not even to stdout)
cpt "$h/space.cpt" TSpace 'my prop,Integer,,,,,F,F,F'
cpt "$h/case.cpt" TCase 'Count,Integer,,,,,F,F,F' 'COUNT,Integer,,,,,F,F,F'
cpt "$h/reserved.cpt" TWord 'begin,Integer,,,,,F,F,F'
cpt "$h/default.cpt" TDef "Size,Integer,'abc',,,,F,F,F"
cpt "$h/noT.cpt" MyLight 'Size,Integer,,,,,F,F,F'
cpt "$h/made.cpt" TMade 'Items,Integer,,,,4,F,F,T' 'GetItems,Integer,,,,,F,F,F'
mkdir "$h/c"
while IFS='|' read -r file message; do
    for target in delphi5 lazarus; do
        expect_status 1 "$wfoldc" --target $target -o "$h/c/Unit1.pas" \
            --icon 24="$src/examples/icons/tgaugepanel24.png" "$h/$file"
        has "$tmp/err" "$h/$file: $message"
        [ -z "$(ls -A "$h/c")" ] || fail "$file: an error still wrote $(ls -A "$h/c")"
    done
    expect_status 1 "$wfoldc" "$h/$file"
    [ -s "$tmp/out" ] && fail "$file: an error still wrote the unit to standard output"
done <<CASES
space.cpt|property "my prop": the name "my prop" is not a Pascal identifier
case.cpt|property "COUNT": the name "COUNT" clashes with property "Count" (Pascal does not tell upper from lower case)
reserved.cpt|property "begin": the name "begin" is a reserved word of Pascal
default.cpt|property "Size": the default "'abc'" cannot be a constant of type Integer: it is a quoted text, not a whole number
noT.cpt|component "MyLight": the name must start with T: the unit is named after the rest of it ("yLight")
made.cpt|property "GetItems": the name "GetItems" clashes with the Get function "GetItems" that the unit makes for property "Items"
CASES
# --- the checks run while the unit is being written: an error keeps an existing unit and its kept
# base as they were, written over or merged, and leaves no other file behind
cpt "$h/good.cpt" TCounter 'Count,Integer,,,,,F,F,F'
cpt "$h/bad.cpt" TCounter 'Count,Integer,,,,,F,F,F' 'COUNT,Integer,,,,,F,F,F'
mkdir "$h/k"
expect_status 0 "$wfoldc" -o "$h/k/Counter.pas" "$h/good.cpt"
for edit in unedited edited; do
    [ $edit = edited ] && printf '{ my own line }\r\n' >>"$h/k/Counter.pas"
    before=$(cd "$h/k" && find . -type f -exec md5sum {} + | sort)
    for args in "" --replace; do
        # shellcheck disable=SC2086
        expect_status 1 "$wfoldc" $args -o "$h/k/Counter.pas" "$h/bad.cpt"
        has "$tmp/err" "bad.cpt: property \"COUNT\": the name \"COUNT\" clashes"
        [ "$(cd "$h/k" && find . -type f -exec md5sum {} + | sort)" = "$before" ] ||
            fail "$edit unit, ${args:-merge}: an error changed the files: $(cd "$h/k" && find . -type f)"
    done
done

# --- a warning is told and the unit is written
cpt "$h/bound.cpt" TBound 'Labels,String,,GetLabel,SetLabel,MaxLabels,F,F,T' 'Data,Pointer,,,,,F,F,F'
expect_status 0 worked -o "$h/c/Bound.pas" "$h/bound.cpt"
has "$tmp/err" "bound.cpt: warning: property \"Labels\": the array bound \"MaxLabels\" is a name: it must be a constant declared elsewhere, as MaxInt is"
has "$tmp/err" "bound.cpt: warning: property \"Data\": the property cannot be published and goes under public (Pointer properties cannot be published)"
[ -s "$h/c/Bound.pas" ] || fail "a warning kept the unit from being written"
rm -f "$h/c/Bound.pas"

# --- a component name made to leave the chosen folder writes nothing anywhere
mkdir -p "$h/t/out/deep" "$h/t/elsewhere"
printf 'theirs\n' >"$h/t/elsewhere/target_icon.res"
cpt "$h/t/c.cpt" 'T/../../elsewhere/target' 'Size,Integer,,,,,F,F,F'
cpt "$h/t/abs.cpt" "T$h/t/elsewhere/target" 'Size,Integer,,,,,F,F,F'
for file in c.cpt abs.cpt; do
    (cd "$h/t" && "$wfoldc" --target lazarus --icon 24="$src/examples/icons/tgaugepanel24.png" \
        -o out/deep/Unit1.pas "$file" >"$tmp/out" 2>"$tmp/err")
    [ $? -eq 1 ] || fail "$file: the name that leaves the folder was not refused"
    has "$tmp/err" "is not a Pascal identifier"
    [ "$(cat "$h/t/elsewhere/target_icon.res")" = theirs ] || fail "$file: a file outside the folder was replaced"
    [ "$(find "$h/t" -type f | wc -l)" -eq 3 ] || fail "$file: wrote $(find "$h/t" -type f)"
done

# --- icon files: a device, a pipe, a huge sparse file, a GIF named .png, a PNG that decodes to
# 31 million pixels and a PNG padded to 300 MB are each refused at once, by what they are
# be32 N: N as four bytes, most significant first
be32() {
    # shellcheck disable=SC2059
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)))"
}
# crc32 FILE: the CRC-32 of the file's bytes, as the trailer gzip writes gives it
crc32() { gzip -n -c <"$1" | tail -c 8 | od -An -tu4 -N4 | tr -d ' '; }
# png_chunk TYPE DATA-FILE OUT: appends a chunk to OUT
png_chunk() {
    printf '%s' "$1" >"$h/chunk"
    cat "$2" >>"$h/chunk"
    be32 "$(($(wc -c <"$2")))" >>"$3"
    cat "$h/chunk" >>"$3"
    be32 "$(crc32 "$h/chunk")" >>"$3"
}
# png_bomb SIZE OUT: a valid grey PNG of SIZE x SIZE black pixels, compressed to a few kilobytes
png_bomb() {
    raw=$((($1 + 1) * $1))
    { be32 "$1" && be32 "$1" && printf '\010\000\000\000\000'; } >"$h/ihdr"
    # zlib: a header, gzip's deflate data, the Adler-32 of zeros (1 + length * 65536, modulo)
    { printf '\170\332' && head -c "$raw" /dev/zero | gzip -9 -n -c | tail -c +11 | head -c -8 &&
        be32 $(((raw % 65521) * 65536 + 1)); } >"$h/idat"
    : >"$h/empty"
    printf '\211PNG\r\n\032\n' >"$2"
    png_chunk IHDR "$h/ihdr" "$2"
    png_chunk IDAT "$h/idat" "$2"
    png_chunk IEND "$h/empty" "$2"
}
mkdir "$h/i" "$h/i/out"
mkfifo "$h/i/fifo.png"
truncate -s 2G "$h/i/sparse.png"
cp "$src/examples/icons/tgaugepanel24.png" "$h/i/padded.png"
truncate -s 300M "$h/i/padded.png"
printf 'GIF89a\001\000\001\000\200\000\000\377\377\377\000\000\000,\000\000\000\000\001\000\001\000\000\002\002D\001\000;' >"$h/i/gif.png"
png_bomb 5600 "$h/i/bomb.png"
[ "$(wc -c <"$h/i/bomb.png")" -lt 200000 ] || fail "the PNG bomb is $(wc -c <"$h/i/bomb.png") bytes"
times=$(printf '\303\227')
guarded() { sh -c 'ulimit -v 1000000 && exec timeout 20 "$0" "$@"' "$wfoldc" "$@"; }
while IFS='|' read -r path message; do
    expect_status 1 guarded --icon 24="$path" -o "$h/i/out/GaugePanel.pas" "$src/examples/gauge.cpt"
    has "$tmp/err" "$path: $message"
    [ -z "$(ls -A "$h/i/out")" ] || fail "$path: a refused icon still wrote $(ls -A "$h/i/out")"
done <<CASES
/dev/zero|is not a regular file
$h/i/fifo.png|is not a regular file
$h/i/sparse.png|is larger than 2048 KB
$h/i/padded.png|is larger than 2048 KB
$h/i/gif.png|not a PNG file
$h/i/bomb.png|is 5600 $times 5600 pixels, must be 24 $times 24
CASES
# the same files named in the component file's icon section
for name in fifo.png sparse.png gif.png bomb.png; do
    { sed '/^\[End\]/q' "$src/examples/gauge.cpt" && printf '[Icon]\r\n24=%s\r\n' "$name"; } >"$h/i/icon.cpt"
    expect_status 1 guarded -o "$h/i/out/GaugePanel.pas" "$h/i/icon.cpt"
    has "$tmp/err" "$name"
    [ -z "$(ls -A "$h/i/out")" ] || fail "$name in [Icon]: still wrote $(ls -A "$h/i/out")"
done
# a file name that is no UTF-8 is read by its bytes
odd="$h/i/$(printf '\351t\351').png"
cp "$src/examples/icons/tgaugepanel24.png" "$odd"
expect_status 0 guarded --icon 24="$odd" -o "$h/i/out/GaugePanel.pas" "$src/examples/gauge.cpt"
[ -s "$h/i/out/GaugePanel.dcr" ] || fail "the icon of a name that is no UTF-8 was not read: $(cat "$tmp/err")"
rm -rf "$h/i"

# --- outputs go together: a name given twice is refused before anything is written (exit 2); a
# file that cannot be written leaves every old file as it was; through a link, the icon file goes
# beside the file the link names
mkdir "$h/o"
icon24="$src/examples/icons/tgaugepanel24.png"
while IFS='|' read -r target out extra; do
    # shellcheck disable=SC2086
    expect_status 2 worked --target "$target" --icon 24="$icon24" -o "$h/o/$out" $extra "$src/examples/ratingbar.cpt"
    has "$tmp/err" "would be written twice"
    [ -z "$(ls -A "$h/o")" ] || fail "-o $out $extra: wrote $(ls -A "$h/o")"
done <<CASES
delphi5|RatingBar.dcr|
delphi5|ratingbar.dcr|
lazarus|x.lpk|--package $h/o/x.lpk
lazarus|Pkg.lpk|--package $h/o/./Pkg.lpk
CASES
printf 'old unit\r\n' >"$h/o/RatingBar.pas"
cp "$h/o/RatingBar.pas" "$h/o/before.pas"
mkfifo "$h/o/ratingbarpkg.lpk"
expect_status 1 worked --target lazarus --replace -o "$h/o/RatingBar.pas" --package "$h/o/ratingbarpkg.lpk" "$src/examples/ratingbar.cpt"
has "$tmp/err" "ratingbarpkg.lpk\". Not a regular file"
rm "$h/o/ratingbarpkg.lpk"
printf 'old package\r\n' >"$h/o/ratingbarpkg.lpk"
chmod 444 "$h/o/ratingbarpkg.lpk"
if [ "$(id -u)" -ne 0 ]; then
    expect_status 1 worked --target lazarus --replace -o "$h/o/RatingBar.pas" --package "$h/o/ratingbarpkg.lpk" "$src/examples/ratingbar.cpt"
    has "$tmp/err" "Permission denied"
fi
chmod 644 "$h/o/ratingbarpkg.lpk"
# the package fails while it is written, after the unit's temporary file is complete: an author of
# 1500 '"' makes a unit of about 6 KB and a package of about 10 KB (each '"' as &quot;), and the
# file-size limit is 8 KB
cpt "$h/o/small.cpt" TRatingBar 'Size,Integer,,,,,F,F,F'
expect_status 1 sh -c 'ulimit -f 16 && exec "$0" "$@"' "$wfoldc" --target lazarus --email "" --copyright "(c)" --author "$(head -c 1500 /dev/zero | tr '\0' '"')" \
    --replace -o "$h/o/RatingBar.pas" --package "$h/o/ratingbarpkg.lpk" "$h/o/small.cpt"
has "$tmp/err" "ratingbarpkg.lpk"
has "$tmp/err" "File too large"
cmp -s "$h/o/RatingBar.pas" "$h/o/before.pas" || fail "a failing package write changed the old unit"
[ "$(cat "$h/o/ratingbarpkg.lpk")" = "$(printf 'old package\r')" ] || fail "a failing package write changed the old package"
[ "$(ls -A "$h/o" | sort | tr '\n' ' ')" = "RatingBar.pas before.pas ratingbarpkg.lpk small.cpt " ] ||
    fail "a failing write left $(ls -A "$h/o")"
# -o through a link: the .dcr goes beside the unit the link names
mkdir "$h/o/real"
ln -s real/Gauge.pas "$h/o/link.pas"
expect_status 0 worked --icon 24="$icon24" -o "$h/o/link.pas" "$src/examples/ratingbar.cpt"
[ -s "$h/o/real/Gauge.dcr" ] && [ -s "$h/o/real/Gauge.pas" ] && [ -L "$h/o/link.pas" ] ||
    fail "through a link: $(ls -A "$h/o" "$h/o/real")"
[ -e "$h/o/link.dcr" ] && fail "the .dcr was written beside the link"
rm -rf "$h/o"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "wfoldc: all checks passed"
