#!/usr/bin/env bash
# The demonstration's story: the gateway with the network-manager peer (a small order book),
# the DVX peer (two controllers on a pseudo-terminal) and a WLAN unit peer, all on loopback,
# and a script that plays by itself and tells on the console what happens:
#
#   1 a mechanic asks for a release at a DVX point; the order is released, dispenses with a
#     running quantity, is reported to the network and stored
#   2 a request with the wrong oil is refused with its reason
#   3 a WLAN unit asks, dispenses and reports
#   4 the network drops during a dispensing: the result is held, and delivered when the
#     network returns
#
# Every step waits for its evidence in the peers' logs, the gateway's debug log and its
# database; a step that does not happen ends the story with exit code 1.
#
#   story.sh --build DIR --root DIR [--address A|random] [--udp PORT|random] [--fast]
#            [--headless] [--stay] [-- GATEWAY-ARGS]
#
# --fast shortens the pauses between steps (tests); --headless runs the gateway without a
# window even with a display; --stay keeps the gateway running after the story until Ctrl+C
# (always so when its window is open).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/demo/data-root.sh
source "$here/data-root.sh"

build=
root=
address=127.0.0.1
udp=64936
fast=0
headless=0
stay=0
gateway_args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --root) root=$2; shift 2 ;;
    --address) address=$2; shift 2 ;;
    --udp) udp=$2; shift 2 ;;
    --fast) fast=1; shift ;;
    --headless) headless=1; shift ;;
    --stay) stay=1; shift ;;
    --) shift; gateway_args=("$@"); break ;;
    *) echo "story.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [[ -z "$build" || -z "$root" ]]; then
  echo "story.sh: --build and --root are needed" >&2
  exit 2
fi
[[ "$address" != random ]] || address="127.$((RANDOM % 250 + 1)).$((RANDOM % 256)).$((RANDOM % 250 + 2))"
[[ "$udp" != random ]] || udp=$((RANDOM % 20000 + 30000))
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then headless=1; fi
[[ "$headless" == 1 ]] || stay=1
pause=3
[[ "$fast" == 0 ]] || pause=0.3

run="$root/demo-run"
rm -rf "$run"
mkdir -p "$run" "$root/debug"
netman_log="$run/netman-peer.log"
dvx_log="$run/dvx-peer.log"
kordal_log="$run/kordal-peer.log"
gateway_out="$run/korvel.out"
: > "$netman_log"

pids=()
gateway_pid=
netman_pid=
cleanup() {
  exec 7>&- 2> /dev/null
  if [[ -n "$gateway_pid" ]] && kill -0 "$gateway_pid" 2> /dev/null; then
    kill -TERM "$gateway_pid" 2> /dev/null
    for _ in $(seq 100); do kill -0 "$gateway_pid" 2> /dev/null || break; sleep 0.2; done
    kill -KILL "$gateway_pid" 2> /dev/null
  fi
  for pid in "${pids[@]}" $netman_pid; do kill "$pid" 2> /dev/null; done
  wait 2> /dev/null
}
trap cleanup EXIT
trap 'echo; echo "Stopped."; exit 130' INT TERM

say() { printf '%s\n' "$*"; }
fail() {
  say "   FAILED: $*"
  say "   (logs: $run/, debug log: $root/debug/)"
  exit 1
}
# The number of lines of a log (a file, or "debug": the gateway's daily debug files) that
# contain text.
count_in() {
  if [[ "$1" == debug ]]; then
    cat "$root"/debug/*_debug.txt 2> /dev/null | grep -c -F -- "$2"
  else
    grep -c -F -- "$2" "$1" 2> /dev/null
  fi
}
# Waits until the log holds text in more than `base` lines; false after timeout seconds.
wait_for() {  # LOG TEXT BASE TIMEOUT
  local deadline=$((SECONDS + $4))
  while (($(count_in "$1" "$2") <= $3)); do
    ((SECONDS < deadline)) || return 1
    kill -0 "$gateway_pid" 2> /dev/null || fail "the gateway ended (see $gateway_out)"
    sleep 0.2
  done
}
# The litres stored for an order during this story, as the database has them (a data root
# used before keeps its earlier rows).
stored() {
  sqlite3 -readonly "$root/database/rvl.db" \
    "SELECT group_concat(Volume, ' + ') FROM T_DISPENSING_DATA WHERE Ordernumber = '$1' AND rowid > $rows;" 2> /dev/null
}
rows=$(sqlite3 -readonly "$root/database/rvl.db" "SELECT coalesce(max(rowid), 0) FROM T_DISPENSING_DATA;" 2> /dev/null)
[[ "$rows" =~ ^[0-9]+$ ]] || rows=0
# The state column of an order's row in the saved active orders ("R": owed to the network).
held_state() {
  tr -d '\n' < "$root/settings/Orderlist.dat" 2> /dev/null |
    grep -o '"subItems": *\[[^]]*\]' | grep "\"$1\"" | head -n 1 |
    sed 's/^[^[]*\[//' | grep -o '"[^"]*"' | sed -n '7{s/"//g;p}'
}
start_netman() {
  "$build/tools/netman-peer/netman-peer" --address "$address" --orders "$here/orders.demo" --inbox "$run" \
    < /dev/null >> "$netman_log" 2>&1 &
  netman_pid=$!
}
step() {
  sleep "$pause"
  say ""
  say "$*"
}

say "Korvel demonstration: data root $root"
say "  workshop network: netman-peer on $address with the orders of tools/demo/orders.demo"
start_netman

mkfifo "$run/dvx-control"
"$build/tools/dvx-peer/dvx-peer" --controllers 1:t,2:i --baud 38400 --control --verbose \
  < "$run/dvx-control" > "$dvx_log" 2>&1 &
pids+=($!)
exec 7> "$run/dvx-control"
for _ in $(seq 50); do [[ -s "$dvx_log" ]] && break; sleep 0.1; done
pty=$(head -n 1 "$dvx_log")
[[ "$pty" == /dev/* ]] || fail "dvx-peer did not start: $(cat "$dvx_log")"
say "  DVX line: dvx-peer with controller 1 (four points) and 2 (list form) on $pty"
say "  WLAN: the gateway's UDP port $udp; a Kordal unit will send from 127.0.0.2"

korvel_demo_root "$root" "$address" "$pty" "$udp"
mode=(--headless)
[[ "$headless" == 1 ]] || mode=()
debug_base() { count_in debug "$1"; }
"$build/gateway/Korvel" "${mode[@]}" --data-root "$root" --log-file "${gateway_args[@]}" > "$gateway_out" 2>&1 &
gateway_pid=$!
if [[ "$headless" == 1 ]]; then
  say "  the gateway runs headless (its debug log: $root/debug/, console output: $gateway_out)"
else
  say "  the gateway's window is open; this console tells the story"
fi
wait_for "$netman_log" "(update end)" 0 60 || fail "the gateway did not log in to the network"
say "  the gateway logged in to the network and holds its open orders"

# ---- 1 --------------------------------------------------------------------------------------
step "1  A mechanic at DVX controller 1, point 3 (engine oil 013) asks for order 4711 (5.5 l, M-AB 123)."
amounts=$(debug_base "DVX_ORDER_AMOUNT:Adr=1 Stelle=3")
echo "request 1 3 4711 5000 7" >&7
wait_for "$netman_log" 'query ref=5 key="4711' 0 30 || fail "the gateway did not ask the network for order 4711"
say "   the gateway asks the network for order 4711"
wait_for "$dvx_log" "released: dispensing starts" 0 30 || fail "order 4711 was not released"
wait_for "$netman_log" "order 4711/1 updated, state A" 0 30 || fail "order 4711 was not marked active"
say "   released: quality and quantity fit; the order is active in the network"
# The running quantity as the gateway logs it from the controller's status (millilitres).
shown=$amounts
deadline=$((SECONDS + 90))
while :; do
  mapfile -t values < <(cat "$root"/debug/*_debug.txt 2> /dev/null |
    grep -F "DVX_ORDER_AMOUNT:Adr=1 Stelle=3 Liter=" | sed -n 's/.*Liter=\([0-9]*\).*/\1/p')
  for ((i = shown; i < ${#values[@]}; i++)); do
    ml=$((10#${values[i]}))
    ((ml == 0)) || printf '   running quantity: %d.%02d l\n' $((ml / 1000)) $((ml % 1000 / 10))
  done
  shown=${#values[@]}
  (($(count_in "$netman_log" "order 4711/1 updated, state I") == 0)) || break
  wait_for "$netman_log" "order 4711/1 updated, state I" 0 1 || true
  kill -0 "$gateway_pid" 2> /dev/null || fail "the gateway ended"
  ((SECONDS < deadline)) || fail "order 4711 did not finish"
done
(($(debug_base "DVX_ORDER_AMOUNT:Adr=1 Stelle=3") > amounts)) || fail "no running quantity was shown"
wait_for "$netman_log" "file complete:" 1 30 || fail "the results documents of order 4711 did not arrive"
wait_for "$dvx_log" "cleared: the point is idle" 0 30 || fail "the controller was not cleared"
say "   reported: order 4711/1 finished with 5.0 l of 5.5 l (state I), results document at the network"
say "   stored: $(stored 4711) l in database/rvl.db; only then the controller is cleared"

# ---- 2 --------------------------------------------------------------------------------------
step "2  At the same point (engine oil 013) a mechanic asks for order 4712: gear oil 017."
refused=$(debug_base "Quality not available")
echo "request 1 3 4712 2000 7" >&7
wait_for "$dvx_log" "refused: the point returns to idle" 0 30 || fail "order 4712 was not refused"
wait_for debug "Quality not available" "$refused" 10 || fail "the refusal's reason is not in the debug log"
reason=$(cat "$root"/debug/*_debug.txt | grep -F "Quality not available" | tail -n 1 | sed 's/^.*\(ADR \[.*Quality not available\).*$/\1/')
say "   refused at the controller; reason: $reason"
[[ -z "$(stored 4712)" ]] || fail "a refused order was stored"

# ---- 3 --------------------------------------------------------------------------------------
step "3  A WLAN meter (Kordal) announces itself, asks for order 4713 and reports 4.8 l."
"$build/tools/kordal-peer/kordal-peer" --gateway "127.0.0.1:$udp" --from 127.0.0.2 --listen "$udp" \
  --script "$here/wlan.script" > "$kordal_log" 2>&1 &
kordal_pid=$!
pids+=("$kordal_pid")
wait "$kordal_pid" || fail "the WLAN unit's expectations were not met (see $kordal_log)"
say "   the gateway knows the unit, released order 4713 through the network and acknowledged the data"
wait_for "$netman_log" "order 4713/1 updated, state" 0 30 || fail "order 4713 was not reported"
for _ in $(seq 50); do [[ -z "$(stored 4713)" ]] || break; sleep 0.2; done
[[ -n "$(stored 4713)" ]] || fail "the WLAN dispensing was not stored"
say "   reported to the network and stored: $(stored 4713) l"

# ---- 4 --------------------------------------------------------------------------------------
step "4  Order 4714 is released at controller 2, point 3; during the dispensing the network drops."
released=$(count_in "$dvx_log" "released: dispensing starts")
cleared=$(count_in "$dvx_log" "cleared: the point is idle")
files=$(count_in "$netman_log" "file complete:")
echo "request 2 3 4714 3500 7" >&7
wait_for "$dvx_log" "released: dispensing starts" "$released" 30 || fail "order 4714 was not released"
wait_for "$netman_log" "order 4714/1 updated, state A" 0 30 || fail "order 4714 was not marked active"
kill "$netman_pid"
wait "$netman_pid" 2> /dev/null
netman_pid=
say "   released; then the network manager is gone"
wait_for "$dvx_log" "cleared: the point is idle" "$cleared" 60 || fail "the dispensing of order 4714 did not end"
for _ in $(seq 50); do [[ "$(held_state 4714)" != R ]] || break; sleep 0.2; done
[[ "$(held_state 4714)" == R ]] || fail "the result of order 4714 is not held (state \"$(held_state 4714)\")"
say "   the dispensing ended: $(stored 4714) l stored, the result held for the network (state R in settings/Orderlist.dat)"
sleep "$pause"
start_netman
say "   the network is back"
wait_for "$netman_log" "order 4714/1 updated, state I" 0 120 || fail "the held result was not delivered"
wait_for "$netman_log" "file complete:" "$files" 30 || fail "the results document of order 4714 did not arrive"
say "   delivered: order 4714/1 finished with 3.5 l (state I), results document at the network"
(($(count_in "$netman_log" "order 4714/1 updated, state I") == 1)) || fail "the result of order 4714 was reported twice"

say ""
say "The story is complete: released, refused, WLAN, held and delivered."
if [[ "$stay" == 1 ]]; then
  say "The gateway keeps running; Ctrl+C ends it."
  wait "$gateway_pid"
fi
exit 0
