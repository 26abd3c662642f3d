#!/bin/sh
# The product's layers, lowest first: a file may include headers of its own layer and of the layers
# below it, never of a layer above, and the product never includes the benchmarks or the tests.
#   model < generator < persistence < icons < output < check < ui < app, cli
# Usage: check_layers.sh SOURCE_DIR
src=${1:?source folder}
status=0
rank() {
    case $1 in
        model) echo 1 ;; generator) echo 2 ;; persistence) echo 3 ;; icons) echo 4 ;; output) echo 5 ;;
        check) echo 6 ;; ui) echo 7 ;; app | cli) echo 8 ;; *) echo 99 ;;
    esac
}
for layer in model generator persistence icons output check ui app cli; do
    [ -d "$src/$layer" ] || continue
    own=$(rank $layer)
    # every quoted include of the layer's files: FILE:LINE:#include "dir/..."
    grep -rn --include='*.h' --include='*.cpp' '^#include "' "$src/$layer" |
        while IFS= read -r hit; do
            included=${hit#*#include \"}
            included=${included%%\"*}
            dir=${included%%/*}
            [ "$dir" = "$included" ] && continue  # a file of the same folder
            other=$(rank "$dir")
            if [ "$other" -gt "$own" ]; then
                echo "${hit%%:#include*}: $layer includes $included, from a higher layer or from outside the product"
                echo x
            fi
        done
done | {
    while IFS= read -r line; do
        [ "$line" = x ] && status=1 && continue
        echo "$line"
    done
    exit $status
}
