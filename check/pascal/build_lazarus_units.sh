#!/bin/sh
# Compiles Lazarus's IdeIntf and BuildIntf units from their sources into a folder of the build tree,
# once: the generated Lazarus units are then compiled against them and the shipped LCL. The LCL's
# no-GUI widget set (the Interfaces unit a program of the designer's view starts with) is compiled
# into OUT_DIR/nogui: the shipped one no longer fits once an LCL unit was compiled again. The
# designer's view harness is compiled against them into OUT_DIR/harness.
#   sh build_lazarus_units.sh FPC LAZARUS_DIR OUT_DIR
# Debian ships IdeIntf compiled, but BuildIntf only as sources, and the shipped IdeIntf units do not
# fit a freshly compiled BuildIntf: both are compiled here. Exits with 4, naming the Debian packages to
# install, when Free Pascal or a part of Lazarus is missing. The tests compile into the build tree;
# wfoldc --check into the user's cache.
set -u
fpc=$1
laz=$2
out=$3

missing=""
need() { [ -e "$1" ] || missing="$missing $2"; }
[ -n "$fpc" ] && command -v "$fpc" >/dev/null 2>&1 || missing="$missing fp-compiler"
# the compiler's platform, <cpu>-<os> as the Lazarus folders name it (lcl/units/<cpu>-<os>)
arch=$("$fpc" -iTP 2>/dev/null)-$("$fpc" -iTO 2>/dev/null)
need "$laz/lcl/units/$arch/forms.ppu" lcl-units-2.2
need "$laz/components/lazutils/lib/$arch/lazutf8.ppu" lcl-units-2.2
need "$laz/components/lazcontrols/lib/$arch/nogui" lcl-nogui-2.2
need "$laz/components/ideintf/propedits.pp" lazarus-src-2.2
need "$laz/components/buildintf/projectintf.pas" lazarus-src-2.2
need "$laz/lcl/interfaces/nogui/interfaces.pp" lazarus-src-2.2
if [ -n "$missing" ]; then
    # each package once
    missing=$(printf '%s\n' $missing | sort -u | tr '\n' ' ')
    echo "Compiling against the LCL needs Free Pascal and Lazarus in $laz." >&2
    echo "Missing Debian packages: $missing" >&2
    echo "Install them with: sudo apt-get install $missing" >&2
    exit 4
fi

mkdir -p "$out" || exit 1
stamp="$out/ideintf.done"
exec 9>"$out/.lock"
flock 9
# Up to date unless Lazarus's compiled units changed since (lazbuild, run as root, recompiles them
# into Lazarus's own folders, and the units here must then be compiled again).
if [ ! -f "$stamp" ] || [ ! -f "$out/nogui/interfaces.ppu" ] || [ -n "$(find "$laz/lcl/units/$arch" "$laz/components/lazutils/lib/$arch" \
    "$laz/components/lazcontrols/lib/$arch" -name '*.ppu' -newer "$stamp" 2>/dev/null | head -n 1)" ]; then
    rm -f "$stamp" "$out"/*.ppu "$out"/*.o
    rm -rf "$out/nogui" "$out/harness"

    probe="$out/wfoldlazarusprobe.pas"
    cat >"$probe" <<'PAS'
{ Uses every unit a generated Lazarus unit uses, so that their compiled forms land in this folder. }
unit wfoldlazarusprobe;

{$mode delphi}

interface

uses
  SysUtils, Classes, LResources, Graphics, Controls, Forms, Dialogs, PropEdits;

implementation

end.
PAS
    start=$(date +%s)
    if ! "$fpc" -Mdelphi -ve -Fu"$laz/lcl/units/$arch" -Fu"$laz/lcl/units/$arch/nogui" \
        -Fu"$laz/components/lazutils/lib/$arch" -Fu"$laz/components/lazcontrols/lib/$arch/nogui" \
        -Fu"$laz/components/buildintf" -Fu"$laz/components/ideintf" -Fi"$laz/components/ideintf" \
        -FU"$out" "$probe"; then
        echo "Compiling IdeIntf and BuildIntf from $laz/components failed." >&2
        exit 1
    fi
    mkdir -p "$out/nogui" || exit 1
    if ! "$fpc" -ve -Fu"$laz/lcl/units/$arch" -Fu"$laz/components/lazutils/lib/$arch" -FU"$out/nogui" \
        "$laz/lcl/interfaces/nogui/interfaces.pp"; then
        echo "Compiling the LCL's no-GUI widget set from $laz/lcl/interfaces/nogui failed." >&2
        exit 1
    fi
    echo "IdeIntf, BuildIntf and the no-GUI widget set compiled into $out in $(($(date +%s) - start)) s"
    touch "$stamp"
fi

# The designer's view harness beside this script, compiled into OUT_DIR/harness with a copy of the
# source it was compiled from, so that a program that searches there first does not compile it
# again. A harness that differs from the copy is compiled anew; one that does not compile here is
# left to the program, which reports why.
harness=$(dirname "$0")/DesignerView.pas
if [ -f "$harness" ] && ! cmp -s "$harness" "$out/harness/DesignerView.pas"; then
    rm -rf "$out/harness" "$out/harness.part"
    mkdir -p "$out/harness.part" && cp "$harness" "$out/harness.part/" &&
        "$fpc" -Mdelphi -ve -gl -Fu"$out/nogui" -Fu"$laz/lcl/units/$arch" -Fu"$laz/components/lazutils/lib/$arch" \
            -FU"$out/harness.part" "$out/harness.part/DesignerView.pas" >/dev/null 2>&1 &&
        mv "$out/harness.part" "$out/harness" || rm -rf "$out/harness.part"
fi
exit 0
