#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs every test but the package checks
# (ctest -L package, which .ci/run runs last: they build the .deb files with cpack) and the
# kill -9 soak (ctest -L soak, minutes; .ci/run runs it too).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build="${KORVEL_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_WERROR=ON "$@"
cmake --build "$build" -j2
cd "$build"
ctest --output-on-failure -j2 -LE 'package|soak'
