#!/usr/bin/env bash
# Checks the partial-linked forms of the computer player (build/.../src/cpu/
# cpu_form_*.o, see src/cpu/CMakeLists.txt): nothing in them may be merged
# with or run instead of the baseline's code, and they hold no state of their
# own. Fails on
#  - a section group (COMDAT), which the linker could merge with the
#    baseline's copy of the same function, so that the baseline would run
#    vector code; the one allowed is the compiler's pointer to the exception
#    personality routine (data, the same in every object);
#  - a global definition other than the form's table (and that pointer), or
#    a common symbol other than the standard library's empty range-algorithm
#    objects (they hold nothing);
#  - a writable section with content other than relocated constants
#    (.data.rel.ro, the table, vtables): a copy of mutable state, or start-up
#    and exit code (.init_array, .fini_array) that would run vector
#    instructions on any processor.
# Usage: tools/check-cpu-forms.sh FORM_OBJECT...
set -euo pipefail
[ "$#" -gt 0 ] || { echo "usage: $0 FORM_OBJECT..."; exit 2; }
fail=0
for obj in "$@"; do
    table="qvo_cpu_form_$(basename "$obj" .o | sed 's/^cpu_form_//')"
    groups=$(readelf -gW "$obj" | grep -E "^COMDAT group section|^group section" |
        grep -v '\[DW\.ref\.__gxx_personality_v0\]' || true)
    if [ -n "$groups" ]; then
        echo "$obj: section groups the linker could merge with the baseline's:"
        echo "$groups"
        fail=1
    fi
    globals=$(nm "$obj" | awk '($2 ~ /^[A-TV-Z]$/ || $2 == "u") && NF == 3 {print $2, $3}' |
        grep -vE "^[A-Z] ($table|DW\.ref\.__gxx_personality_v0)$" | grep -vE '^C _ZNSt6ranges' || true)
    if [ -n "$globals" ]; then
        echo "$obj: global symbols besides the table:"
        echo "$globals"
        fail=1
    fi
    # Section header lines: [Nr] Name Type Address Off Size ES Flags ...
    writable=$(readelf -SW "$obj" | sed -n 's/^ *\[ *[0-9]*\] //p' |
        awk '$7 ~ /W/ && $7 ~ /A/ && $5 !~ /^0+$/ {print $1, "size 0x" $5}' |
        grep -vE '^\.data\.rel\.ro(\.local)?(\.[^ ]*)? ' |
        grep -vE '^\.data\.rel\.local\.DW\.ref\.__gxx_personality_v0 ' || true)
    if [ -n "$writable" ]; then
        echo "$obj: writable sections (state of its own, or start-up code):"
        echo "$writable"
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "forms ok: $*"
exit "$fail"
