#!/usr/bin/env bash
# Reads the layer list from docs/ARCHITECTURE.md (the block between the
# "layers:begin" and "layers:end" markers, one layer per line, bottom first;
# server/ likewise from "server-layers")
# and fails when a folder of src/ includes a folder that is not below it, when
# a header is included by a path relative to the including file, or when the
# computer player includes Qt. Run by CTest; also by hand.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
doc="$root/docs/ARCHITECTURE.md"

fail=0
# check TREE MARKER: the folders of TREE/ against the layer list between
# "MARKER:begin" and "MARKER:end" (one layer per line, bottom first).
check() {
    local tree=$1 marker=$2 n=0 line folder dir
    declare -A level=()
    while read -r line; do
        [ -z "$line" ] && continue
        for folder in $line; do level[$folder]=$n; done
        n=$((n + 1))
    done < <(sed -n "/<!-- $marker:begin/,/<!-- $marker:end/{/<!-- $marker:/d;/^\`\`\`/d;p}" "$doc")
    [ "$n" -gt 0 ] || { echo "no $marker list found in $doc"; fail=1; return; }
    for dir in "$root/$tree"/*/; do
        folder=$(basename "$dir")
        if [ -z "${level[$folder]+x}" ]; then
            echo "$tree/$folder is in no layer of docs/ARCHITECTURE.md"; fail=1; continue
        fi
        # Quoted or in angle brackets alike; an angle-bracket path counts when it
        # names a folder of the tree (<sys/...> and the like are the system's).
        while IFS=: read -r file _ delim target; do
            [ "$target" = "$folder" ] && continue
            [ "$delim" = "<" ] && [ ! -d "$root/$tree/$target" ] && continue
            if [ -z "${level[$target]+x}" ]; then
                echo "${file#$root/} includes $target/, which is in no layer"; fail=1
            elif [ "${level[$target]}" -ge "${level[$folder]}" ]; then
                echo "${file#$root/} includes $target/, which is not below $folder"; fail=1
            fi
        done < <(grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][a-z_]+/' "$dir" \
                 | sed -E 's/^([^:]+:[0-9]+):.*([<"])([a-z_]+)\/$/\1:\2:\3/')
    done
    echo "$tree: $(ls -d "$root/$tree"/*/ | wc -l) folders in $n layers"
}
check src layers
[ -d "$root/server" ] && check server server-layers

# Every include of the project's own headers names the folder from src/
# ("match/x.h"): a path relative to the including file ("../match/x.h",
# "./x.h", "x.h") would pass the folder check above unseen.
if grep -rnE --include='*.h' --include='*.cpp' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]*"|(\.\.?/|[^"]*/\.\.?/))' "$root/src" "$root/server" 2>/dev/null; then
    echo "src/ and server/ include its own headers by folder (\"folder/file.h\"), never by a relative path"; fail=1
fi
if grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*\.\./' \
        "$root/tests" "$root/fuzz" "$root/bench"; then
    echo "tests/, fuzz/ and bench/ include by folder, never through \"../\""; fail=1
fi

if grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$root/src/cpu"; then
    echo "src/cpu must not include Qt"; fail=1
fi
# The server is a program of its own: no Qt, and neither tree reaches into the other.
if [ -d "$root/server" ] && grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$root/server"; then
    echo "server/ must not include Qt"; fail=1
fi
if grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](src|server)/' "$root/src" "$root/server" 2>/dev/null; then
    echo "src/ and server/ never include each other"; fail=1
fi
[ "$fail" -eq 0 ] && echo "layers ok"
exit "$fail"
