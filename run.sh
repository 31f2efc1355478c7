#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs the demonstration on a demo data root:
# the gateway (with its window when a display is there, otherwise headless) with the three
# peers on loopback and a story that plays by itself (tools/demo/story.sh). Headless, it
# ends when the story is told; with the window, or with --stay, it runs on until Ctrl+C.
#   ./run.sh --fast       shorter pauses between the steps
#   ./run.sh --headless   no window even with a display
#   ./run.sh --stay       keep the gateway running after the story
#   ./run.sh --dvx-demo   runs the DVX controller-line demonstration instead
#   ./run.sh --wlan-demo  runs the gateway headless with a WLAN unit (kordal-peer) asking,
#                         dispensing and reporting over loopback
# Arguments after "--" go to the gateway (see build/gateway/Korvel --help).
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
# shellcheck source=tools/demo/data-root.sh
source tools/demo/data-root.sh
if [[ "$wlan_demo" == 0 ]]; then
  # The demonstration: gateway, network-manager peer, DVX peer and WLAN unit on loopback,
  # and the story told on the console (tools/demo/README.md).
  exec tools/demo/story.sh --build build --root "$root" "$@"
fi

echo "Korvel: data root $root (debug log in $root/debug/)" >&2
korvel_demo_root "$root"
ini="$root/settings/Korvel.ini"
build/tools/netman-peer/netman-peer --orders tools/netman-peer/orders.example --inbox "$root" \
  --log "$root/netman-peer.log" < /dev/null > /dev/null 2> "$root/netman-peer.err" &
peer_pid=$!
trap 'kill "$peer_pid" 2> /dev/null || true' EXIT
echo "netman-peer: orders of tools/netman-peer/orders.example on 127.0.0.1, log $root/netman-peer.log" >&2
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
