#!/bin/sh
# The product's layers, lowest first: a file may include headers of its own layer and of the layers
# below it, never of a layer above, and the product never includes the benchmarks or the tests.
#   model < generator < persistence < icons < toolchain < output < check < ui < app, cli
# wfoldc (cli/) is the front end without the window: it never includes ui/.
# Qt is the window's (ui/, app/) and is where it is the point: icons/ (QImage) and persistence/qt/
# (QSettings). No other layer below the window includes a Qt header (<QString>, <QtCore/QString>).
# The benchmarks (bench/) may include any layer, the fuzz target (fuzz/) the layers its build has
# (up to output/); neither includes the tests or the other.
# Usage: check_layers.sh SOURCE_DIR
src=${1:?source folder}
rank() {
    case $1 in
        model) echo 1 ;; generator) echo 2 ;; persistence) echo 3 ;; icons) echo 4 ;; toolchain) echo 5 ;;
        output) echo 6 ;; check) echo 7 ;; ui) echo 8 ;; app | cli) echo 9 ;; *) echo 99 ;;
    esac
}
# why_refused LAYER DIR: why a file of LAYER may not include a header of DIR; nothing when it may.
why_refused() {
    [ "$1" = "$2" ] && return
    case $1 in
        bench) [ "$(rank "$2")" -lt 99 ] || echo "the benchmarks include only the product's layers" ;;
        fuzz) [ "$(rank "$2")" -le "$(rank output)" ] || echo "the fuzz build has no $2/" ;;
        cli) [ "$2" = ui ] && echo "wfoldc never includes the window" ;;
    esac
    [ "$1" != bench ] && [ "$1" != fuzz ] && [ "$(rank "$2")" -gt "$(rank "$1")" ] &&
        echo "from a higher layer or from outside the product"
}
for layer in model generator persistence icons toolchain output check ui app cli bench fuzz; do
    [ -d "$src/$layer" ] || continue
    # every quoted include of the layer's files: FILE:LINE dir/file.h
    grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/$layer" |
        sed -n 's/^\([^:]*:[0-9]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1 \2/p' |
        while read -r where included; do
            dir=${included%%/*}
            [ "$dir" = "$included" ] && continue  # a file of the same folder
            why=$(why_refused "$layer" "$dir")
            if [ -n "$why" ]; then
                echo "$where: $layer includes $included: $why"
                echo x
            fi
        done
    # a Qt header below the window, where Qt is not the point
    case $layer in model | generator | persistence | toolchain | output | check) ;; *) continue ;; esac
    grep -rnE --include='*.h' --include='*.cpp' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>]*)>' "$src/$layer" |
        sed -n 's/^\([^:]*:[0-9]*\):[^<]*<\([^>]*\)>.*/\1 \2/p' |
        while read -r where included; do
            case $where in "$src/persistence/qt/"*) continue ;; esac
            echo "$where: $layer includes <$included>: a Qt header below the window"
            echo x
        done
done | {
    status=0
    while IFS= read -r line; do
        [ "$line" = x ] && status=1 && continue
        echo "$line"
    done
    exit $status
}
