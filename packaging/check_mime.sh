#!/bin/sh
# The MIME type of component files: well-formed XML that update-mime-database takes, and a desktop
# (GIO) that then names *.cpt files and files whose first line is "[Wrenfold 1.0]" by it:
# sh check_mime.sh wrenfold.xml
set -u
xml=$1
type=application/x-wrenfold-component
tmp=$(mktemp -d /tmp/wrenfold-mime.XXXXXX) || exit 1
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

xmllint --noout "$xml" || fail "xmllint refuses $xml"
mkdir -p "$tmp/share/mime/packages" "$tmp/home"
cp "$xml" "$tmp/share/mime/packages/"
out=$(update-mime-database "$tmp/share/mime" 2>&1) || fail "update-mime-database: $out"
echo "$out" | grep -qi "unknown\|error\|warning" && fail "update-mime-database: $out"
grep -qxF "50:$type:*.cpt" "$tmp/share/mime/globs2" || fail "no *.cpt glob in globs2"

# What a desktop makes of files: by name, and by their first line where the name says nothing.
printf '[Wrenfold 1.0]\r\nTFoo\r\n' >"$tmp/Box.cpt"
printf '[Wrenfold 1.0]\nTFoo\n' >"$tmp/lf"
printf '[Wrenfold 1.0]\rTFoo\r' >"$tmp/cr"
printf '[Wrenfold 1.0] and more\n' >"$tmp/longer"
printf '[Wrenfold 2.0]\r\nTFoo\r\n' >"$tmp/other"
content_type() {
    XDG_DATA_HOME="$tmp/home" XDG_DATA_DIRS="$tmp/share:/usr/share" \
        gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
for f in Box.cpt lf cr; do
    [ "$(content_type "$tmp/$f")" = "$type" ] || fail "$f is $(content_type "$tmp/$f"), not $type"
done
for f in longer other; do
    [ "$(content_type "$tmp/$f")" = "text/plain" ] || fail "$f is $(content_type "$tmp/$f"), not text/plain"
done
[ "$failures" -eq 0 ] && echo "MIME type: checked"
exit "$failures"
