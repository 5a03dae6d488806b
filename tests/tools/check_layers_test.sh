#!/usr/bin/env bash
# Runs tools/check-layers.sh on a small tree of its own, one planted include
# at a time, and fails when the check lets an upward include through or
# refuses a harmless one. Usage: check_layers_test.sh PROJECT_ROOT
set -euo pipefail
project="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs"
cp "$project/docs/ARCHITECTURE.md" "$work/docs/"

fail=0
# folder, include line, expected outcome (pass or fail)
while IFS='|' read -r folder line expect; do
    rm -rf "$work/src" "$work/server"
    mkdir -p "$work/src/cpu" "$work/src/game" "$work/src/match" "$work/tests" "$work/fuzz" "$work/bench"
    mkdir -p "$work/server/wire" "$work/server/lounge" "$work/server/ranking"
    case "$folder" in server/*) place="$work/$folder" ;; *) place="$work/src/$folder" ;; esac
    printf '#pragma once\n%s\n' "$line" > "$place/planted.h"
    if out=$(bash "$project/tools/check-layers.sh" "$work" 2>&1); then got=pass; else got=fail; fi
    if [ "$got" != "$expect" ]; then
        echo "$folder: '$line' should $expect the check, but it did $got:"
        echo "$out"
        fail=1
    fi
done <<'CASES'
game|#include "match/session.h"|fail
game|#include <match/session.h>|fail
game|  #  include<match/session.h>|fail
game|#include "../match/session.h"|fail
game|#include <sys/types.h>|pass
game|#include <QString>|pass
match|#include <game/boardshape.h>|pass
match|#include "game/boardshape.h"|pass
cpu|#include <QString>|fail
server/lounge|#include "wire/framing.h"|pass
server/lounge|#include "ranking/referee.h"|fail
server/lounge|#include <QString>|fail
server/wire|#include "lounge/relay_observer.h"|fail
game|#include "server/wire/framing.h"|fail
CASES
[ "$fail" -eq 0 ] && echo "the layer check caught every planted include"
exit "$fail"
