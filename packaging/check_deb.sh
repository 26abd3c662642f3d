#!/bin/sh
# Builds the Debian package from a build folder and checks it: its name, its control fields, its
# dependencies and that it holds exactly the files `cmake --install` places:
# sh check_deb.sh BUILD_DIR OUT_DIR VERSION
set -u
build=$1
out=$2
version=$3
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    exit 1
}
deb="$out/wrenfold_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { fail "no $deb: $(ls "$out")"; exit 1; }
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = wrenfold ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
case $(field Maintainer) in *@example.org\>) ;; *) fail "Maintainer: $(field Maintainer)" ;; esac
case $(field Homepage) in https://*example.org/*) ;; *) fail "Homepage: $(field Homepage)" ;; esac
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "Description has no long text"

# Depends: what dpkg-shlibdeps found in the two binaries, with versions, and the platform plugins.
depends=$(field Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$lib (>= [0-9]" || fail "Depends lacks $lib (>= ...)"
done
printf '%s\n' "$depends" | tr ',' '\n' | grep -Eq '^ *qt6-qpa-plugins( |$)' || fail "Depends lacks qt6-qpa-plugins"

# Recommends: what wfoldc --check compiles with.
recommends=$(field Recommends)
for p in fp-compiler lcl-units-2.2 lcl-nogui-2.2 lazarus-src-2.2; do
    printf '%s\n' "$recommends" | tr ',' '\n' | grep -Eq "^ *$p( |\$)" || fail "Recommends lacks $p"
done

# The files: the package's and those of `cmake --install` into an empty folder, the same.
DESTDIR="$out/installed" cmake --install "$build" --prefix /usr >"$out/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$out/install.log")"
(cd "$out/installed" && find . -type f | sed 's|^\.||' | sort) >"$out/installed.txt"
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print $6 }' | sed 's|^\.||' | sort >"$out/packaged.txt"
if ! cmp -s "$out/installed.txt" "$out/packaged.txt"; then
    fail "the package's files differ from cmake --install's:"
    diff "$out/installed.txt" "$out/packaged.txt" >&2
fi
for f in /usr/bin/wfold /usr/bin/wfoldc /usr/share/applications/wfold.desktop \
    /usr/share/mime/packages/wrenfold.xml /usr/share/metainfo/org.example.wrenfold.metainfo.xml \
    /usr/share/man/man1/wfold.1.gz /usr/share/man/man1/wfoldc.1.gz /usr/share/icons/hicolor/scalable/apps/wfold.svg \
    /usr/share/doc/wrenfold/copyright /usr/share/doc/wrenfold/changelog.gz /usr/share/doc/wrenfold/component-file.md \
    /usr/share/wrenfold/pascal/DesignerView.pas /usr/share/wrenfold/pascal/build_lazarus_units.sh \
    /usr/share/wrenfold/pascal/delphi/DsgnIntf.pas /usr/share/wrenfold/examples/ThingUnit.pas \
    /usr/libexec/wrenfold/wfoldc-qt.so; do
    grep -qxF "$f" "$out/packaged.txt" || fail "the package lacks $f"
done
# The installed wfoldc finds its Qt module: it reads the settings store (a fresh one, empty) and
# writes the rating bar's palette icon file.
mkdir -p "$out/run"
HOME="$out/run" XDG_CONFIG_HOME="$out/run/config" "$out/installed/usr/bin/wfoldc" --target lazarus \
    -o "$out/run/RatingBar.pas" "$out/installed/usr/share/wrenfold/examples/ratingbar.cpt" 2>"$out/run/err" ||
    fail "the installed wfoldc failed: $(cat "$out/run/err")"
grep -q "wfoldc-qt\|settings" "$out/run/err" && fail "the installed wfoldc said: $(cat "$out/run/err")"
[ -s "$out/run/design/ratingbar_icon.res" ] || fail "the installed wfoldc wrote no icon file: $(ls -R "$out/run")"

# Nothing of the package runs a refresh by hand: the MIME, desktop and icon caches are dpkg
# triggers of their own packages.
dpkg-deb -e "$deb" "$out/control"
for script in postinst postrm preinst prerm; do
    [ -e "$out/control/$script" ] && fail "the package has a $script script"
done
[ "$failures" -eq 0 ] && echo "package: $(wc -l <"$out/packaged.txt") files checked"
exit "$failures"
