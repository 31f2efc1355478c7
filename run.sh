#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the gateway on a demo data root:
# with its window when a display is there, otherwise headless (Ctrl+C stops it cleanly).
#   ./run.sh --dvx-demo   runs the DVX controller-line demonstration instead
# Further arguments go to the gateway (see build/gateway/Korvel --help).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2
if [[ "${1:-}" == "--dvx-demo" ]]; then
  shift
  exec build/tools/dvx-peer/dvx-peer --demo "$@"
fi
root="${KORVEL_DEMO_ROOT:-$PWD/build/demo-data}"
mode=()
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  mode=(--headless --log-console)
fi
echo "Korvel: data root $root (debug log in $root/debug/)" >&2
exec build/gateway/Korvel "${mode[@]}" --data-root "$root" --log-file "$@"
