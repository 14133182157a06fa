#!/bin/bash
# Includes run downwards only: a folder of src/ includes from itself and the folders below it, in the
# order src/CMakeLists.txt adds them (ground floor first); app/ and the tools stand above them all.
# Prints every include that runs upwards and fails when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
floors=$(sed -n 's/^foreach(subsystem \(.*\))$/\1/p' "$root/src/CMakeLists.txt")
[ -n "$floors" ] || { echo "no folder order found in src/CMakeLists.txt" >&2; exit 2; }

declare -A floor
level=0
for folder in $floors; do
    floor[$folder]=$level
    level=$((level + 1))
done

upward=0
while IFS= read -r file; do
    folder=${file#src/}
    folder=${folder%%/*}
    [ -n "${floor[$folder]:-}" ] || { echo "$file: folder '$folder' has no floor in src/CMakeLists.txt"; upward=1; continue; }
    while IFS=: read -r line target; do
        [ -n "${floor[$target]:-}" ] || continue
        if [ "${floor[$target]}" -gt "${floor[$folder]}" ]; then
            echo "$file:$line includes from $target/, a floor above $folder/"
            upward=1
        fi
    done < <(grep -n -o '^#include "[a-z]*/' "$root/$file" | sed 's/#include "//; s@/$@@')
done < <(cd "$root" && find src -name '*.cpp' -o -name '*.h' | sort)

if [ "$upward" -ne 0 ]; then exit 1; fi
echo "includes run downwards: $floors"
