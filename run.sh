#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the gateway on a demo data root:
# with its window when a display is there, otherwise headless (Ctrl+C stops it cleanly).
#   ./run.sh --dvx-demo   runs the DVX controller-line demonstration instead
#   ./run.sh --wlan-demo  runs the gateway headless with a WLAN unit (kordal-peer) asking,
#                         dispensing and reporting over loopback
# Further arguments go to the gateway (see build/gateway/Korvel --help).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# A fresh build directory is configured without -Werror (see KORVEL_WERROR); an existing one keeps its choice.
if [[ -f build/CMakeCache.txt ]]; then
  cmake -S . -B build
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_WERROR=OFF
fi
cmake --build build -j2
if [[ "${1:-}" == "--dvx-demo" ]]; then
  shift
  exec build/tools/dvx-peer/dvx-peer --demo "$@"
fi
wlan_demo=0
if [[ "${1:-}" == "--wlan-demo" ]]; then
  shift
  wlan_demo=1
fi
root="${KORVEL_DEMO_ROOT:-$PWD/build/demo-data}"
mode=()
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  mode=(--headless --log-console)
fi
echo "Korvel: data root $root (debug log in $root/debug/)" >&2

# The workshop network: netman-peer on loopback with a small order book; the gateway is
# configured to use it directly ([RVL] Address), so no discovery leaves the machine.
ini="$root/settings/Korvel.ini"
mkdir -p "$root/settings"
if [[ ! -f "$ini" ]]; then
  printf '[DLOC]\nDLOC=BRAX-00002\n[POLLING]\nCOM=\n[SETTING]\nPWD=\n[TASKBAR]\nShow=\n[NETWORK]\nZahnrad=1\n' > "$ini"
fi
if ! grep -q '^\[RVL\]' "$ini"; then
  printf '[RVL]\nAddress=127.0.0.1\n' >> "$ini"
fi
# The window "Aufträge" (network tab) lists the orders through services of its own; its own
# location, so it never takes the gateway's active orders for its own.
if [[ ! -f "$root/settings/Auftrag.ini" ]]; then
  printf '[QOV]\nDLoc=BRAX-00003\nOrders=PLAXC00000\nResults=QOVTXOM013\n[QOVTXOM013]\nInfo=Motoroel\nSubService=QOVTXOM017\n' \
    > "$root/settings/Auftrag.ini"
fi
build/tools/netman-peer/netman-peer --orders tools/netman-peer/orders.example --inbox "$root" \
  --log "$root/netman-peer.log" < /dev/null > /dev/null 2> "$root/netman-peer.err" &
peer_pid=$!
trap 'kill "$peer_pid" 2> /dev/null || true' EXIT
echo "netman-peer: orders of tools/netman-peer/orders.example on 127.0.0.1, log $root/netman-peer.log" >&2
if [[ "$wlan_demo" == 1 ]]; then
  # The WLAN unit at 127.0.0.2 talks to the gateway's UDP port; released answers come back
  # on that port number, so the unit listens there too.
  port=$(sed -n 's/^UDP=\([0-9]*\).*/\1/p' "$ini" | head -n 1)
  port="${port:-64936}"
  build/gateway/Korvel --headless --data-root "$root" --log-file "$@" > "$root/korvel.out" 2>&1 &
  gateway_pid=$!
  trap 'kill "$gateway_pid" "$peer_pid" 2> /dev/null || true' EXIT
  sleep 3
  build/tools/kordal-peer/kordal-peer --gateway "127.0.0.1:$port" --listen "$port" || true
  exit 0
fi
build/gateway/Korvel "${mode[@]}" --data-root "$root" --log-file "$@"
