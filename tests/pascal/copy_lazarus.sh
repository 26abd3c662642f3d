#!/bin/sh
# Copies the Lazarus tree into the build tree, once:
#   sh copy_lazarus.sh LAZARUS_DIR COPY_DIR
# lazbuild compiles the packages a package needs (and LCL units it finds out of date) into the
# Lazarus tree it is given: it is only ever given this copy, so the system's Lazarus stays as
# Debian installed it. The copy is a real one (cp -a): a link to the system's files would let a
# compile write through it. Its symbolic links are relative and stay inside the copy.
set -u
src=$1
dst=$2
if [ ! -f "$src/lcl/lclbase.lpk" ] || [ ! -f "$src/packager/registration/fcl.lpk" ]; then
    echo "No Lazarus tree in $src: install the Debian packages lcl-2.2 and lazarus-src-2.2" >&2
    echo "(./scripts/install-deps)." >&2
    exit 1
fi
mkdir -p "$(dirname "$dst")" || exit 1
exec 9>"$dst.lock"
flock 9
[ -f "$dst/.wfold-copy" ] && exit 0
rm -rf "$dst" "$dst.part"
start=$(date +%s)
if ! cp -a "$src" "$dst.part"; then
    echo "Copying $src to $dst.part failed." >&2
    rm -rf "$dst.part"
    exit 1
fi
echo "$src" >"$dst.part/.wfold-copy"
mv "$dst.part" "$dst" || exit 1
echo "Lazarus copied from $src into $dst in $(($(date +%s) - start)) s"
