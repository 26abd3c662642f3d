#!/bin/sh
# lintian on the package that check_deb.sh built: no error; warnings are shown.
# sh check_lintian.sh OUT_DIR
set -u
deb=$(ls "$1"/wrenfold_*.deb) || exit 1
lintian --fail-on error --allow-root --display-info "$deb"
