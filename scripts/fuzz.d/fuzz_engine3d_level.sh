#!/usr/bin/env bash
# Extra seeds of the level fuzz target: Freedoom's levels (fetched by scripts/setup.d/freedoom.sh).
#   fuzz_engine3d_level.sh REPO_TOP WORK_CORPUS
set -euo pipefail
[ -f "$1/data/freedoom/freedoom1.wad" ] || exit 0
python3 "$(dirname "$0")/freedoom_levels.py" "$1/data/freedoom" "$2"
