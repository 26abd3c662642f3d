#!/bin/sh
# Compiles Lazarus's IdeIntf and BuildIntf units from their sources into a folder of the build tree,
# once: the generated Lazarus units are then compiled against them and the shipped LCL.
#   sh build_lazarus_units.sh FPC LAZARUS_DIR OUT_DIR
# Debian ships IdeIntf compiled, but BuildIntf only as sources, and the shipped IdeIntf units do not
# fit a freshly compiled BuildIntf: both are compiled here. Fails, naming the Debian packages to
# install, when a part of Lazarus is missing.
set -u
fpc=$1
laz=$2
out=$3
arch=x86_64-linux

missing=""
need() { [ -e "$1" ] || missing="$missing $2"; }
[ -n "$fpc" ] && command -v "$fpc" >/dev/null 2>&1 || missing="$missing fp-compiler"
need "$laz/lcl/units/$arch/forms.ppu" lcl-units-2.2
need "$laz/components/lazutils/lib/$arch/lazutf8.ppu" lcl-units-2.2
need "$laz/components/lazcontrols/lib/$arch/nogui" lcl-nogui-2.2
need "$laz/components/ideintf/propedits.pp" lazarus-src-2.2
need "$laz/components/buildintf/projectintf.pas" lazarus-src-2.2
if [ -n "$missing" ]; then
    # each package once
    missing=$(printf '%s\n' $missing | sort -u | tr '\n' ' ')
    echo "The real-library compile checks need Lazarus in $laz." >&2
    echo "Missing Debian packages: $missing" >&2
    echo "Install them with ./scripts/install-deps (or: sudo apt-get install $missing)." >&2
    exit 1
fi

mkdir -p "$out" || exit 1
stamp="$out/ideintf.done"
exec 9>"$out/.lock"
flock 9
# Up to date unless Lazarus's compiled units changed since (lazbuild, run as root, recompiles them
# into Lazarus's own folders, and the units here must then be compiled again).
if [ -f "$stamp" ] && [ -z "$(find "$laz/lcl/units/$arch" "$laz/components/lazutils/lib/$arch" \
    "$laz/components/lazcontrols/lib/$arch" -name '*.ppu' -newer "$stamp" 2>/dev/null | head -n 1)" ]; then
    exit 0
fi
rm -f "$stamp" "$out"/*.ppu "$out"/*.o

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
echo "IdeIntf and BuildIntf compiled into $out in $(($(date +%s) - start)) s"
touch "$stamp"
