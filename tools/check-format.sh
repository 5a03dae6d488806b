#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of
# it under the .clang-format at the root, and names the files. Run by CTest as
# the test "format"; also by hand. With --fix it rewrites the files instead.
# The style is pinned to clang-format 14: other versions break lines
# differently, so the check refuses to judge with one of them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fix=0
for arg in "$@"; do
    if [ "$arg" = "--fix" ]; then fix=1; else root="$arg"; fi
done

tool=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 &&
        "$candidate" --version | grep -qE 'version 14\.'; then
        tool=$candidate; break
    fi
done
[ -n "$tool" ] || { echo "clang-format 14 not found (make deps installs it)"; exit 1; }

cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp' \
                                         'bench/*.h' 'bench/*.cpp' 'resources/*.h' 'resources/*.cpp')
else
    mapfile -t files < <(find src tests fuzz bench resources -name '*.h' -o -name '*.cpp' | sort)
fi
[ "${#files[@]}" -gt 0 ] || { echo "no C++ files found under $root"; exit 1; }

if [ "$fix" -eq 1 ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$tool" -i --style=file
    echo "formatted ${#files[@]} files"
    exit 0
fi

# One file per call, so the names printed by parallel calls never mix.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
    xargs -0 -n 1 -P "${FORMAT_JOBS:-4}" sh -c '"$0" --style=file --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' \
        "$tool" | sort)
if [ "${#bad[@]}" -gt 0 ]; then
    printf 'not formatted: %s\n' "${bad[@]}"
    echo "${#bad[@]} of ${#files[@]} files differ; \`make format\` rewrites them"
    exit 1
fi
echo "format ok: ${#files[@]} files"
