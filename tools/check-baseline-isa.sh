#!/usr/bin/env bash
# Checks that the baseline objects of a portable build (the computer player's
# library and the program's other code: every object under the given folders
# except the run-time forms, see src/cpu/CMakeLists.txt) use no instruction
# beyond x86-64-v2: no VEX or EVEX encoded instruction (their mnemonics start
# with "v"), no ymm, zmm or mask register, none of the BMI, LZCNT and MOVBE
# instructions. Functions that carry their own target attribute and are only
# called after a processor check are exempt; their names say so (Avx2,
# Avx512). TZCNT is allowed: it is the encoding GCC gives a bit scan whose
# input is never zero, and a processor without BMI runs it as BSF.
# Usage: tools/check-baseline-isa.sh DIR_OR_OBJECT...
set -euo pipefail
[ "$#" -gt 0 ] || { echo "usage: $0 DIR_OR_OBJECT..."; exit 2; }
objects=()
for a in "$@"; do
    if [ -d "$a" ]; then
        while IFS= read -r o; do objects+=("$o"); done < <(find "$a" -name '*.o' \
            -not -path '*/qvo_cpu_form_*' -not -name 'cpu_form_*.o' | sort)
    else
        objects+=("$a")
    fi
done
[ "${#objects[@]}" -gt 0 ] || { echo "no objects found in $*"; exit 1; }
fail=0
for obj in "${objects[@]}"; do
    bad=$(objdump -d --no-show-raw-insn "$obj" | awk '
        /^[0-9a-f]+ <.*>:$/ { fn = $0; next }
        /^ +[0-9a-f]+:\t/ {
            split($0, parts, "\t"); insn = parts[2]
            split(insn, words, " "); m = words[1]
            if (m ~ /^(rep|repz|repnz|lock|notrack|bnd|data16|addr32|cs|ds|es|ss|fs|gs)$/) m = words[2]
            if (m ~ /^v/ && m !~ /^(verr|verw)$/ || insn ~ /%[yz]mm[0-9]|%k[0-7]\>/ ||
                m ~ /^(andn|blsr|blsi|blsmsk|bzhi|pdep|pext|sarx|shlx|shrx|rorx|mulx|movbe|lzcnt|bextr)[a-z]?$/) {
                if (fn !~ /[Aa]vx(2|512)/ && n++ < 6) { print fn; print "    " insn }
            }
        }')
    if [ -n "$bad" ]; then
        echo "$obj: instructions beyond x86-64-v2:"
        echo "$bad"
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "baseline ok: ${#objects[@]} objects"
exit "$fail"
