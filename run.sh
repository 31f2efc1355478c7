#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs the main job on its embedded default.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2
if [[ -x build/tools/dvx-peer/dvx-peer ]]; then
  exec build/tools/dvx-peer/dvx-peer --demo "$@"
fi
echo "Nothing to run yet: the build has no demonstration." >&2
exit 1
