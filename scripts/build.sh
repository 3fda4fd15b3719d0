#!/usr/bin/env bash
# Configures and builds gleaner into a build folder.
# usage: scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
# GLEANER_TARGETS (space-separated target names) builds only those targets; by default, all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
# ccache (when present) is shared by every work tree of the repository: paths are hashed
# relative to the tree, so a second tree or a fresh clone compiles from the cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
targets=()
for t in ${GLEANER_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
