# Sourced by run.sh and tools/demo/story.sh: the demo data root's settings.
#
#   korvel_demo_root ROOT [MANAGER_ADDRESS [COM_PORT [UDP_PORT]]]
#
# Creates ROOT/settings/Korvel.ini with the workshop network at MANAGER_ADDRESS (default
# 127.0.0.1: no discovery leaves the machine) and the window "Aufträge"'s Auftrag.ini. A
# COM_PORT (the DVX peer's pseudo-terminal, new at each start) and a UDP_PORT replace the
# stored ones; every other key a user changed stays.

korvel_demo_ini_set() {  # FILE SECTION KEY VALUE
  local file=$1 section=$2 key=$3 value=$4
  if ! grep -q "^\[$section\]" "$file"; then
    printf '[%s]\n%s=%s\n' "$section" "$key" "$value" >> "$file"
  elif sed -n "/^\[$section\]/,/^\[/p" "$file" | grep -q "^$key="; then
    sed -i "/^\[$section\]/,/^\[/ s|^$key=.*|$key=$value|" "$file"
  else
    sed -i "/^\[$section\]/a $key=$value" "$file"
  fi
}

korvel_demo_root() {
  local root=$1 address=${2:-127.0.0.1} com=${3:-} udp=${4:-}
  local ini="$root/settings/Korvel.ini"
  mkdir -p "$root/settings"
  if [[ ! -f "$ini" ]]; then
    printf '[DLOC]\nDLOC=BRAX-00002\n[POLLING]\nCOM=\n[SETTING]\nPWD=\n[TASKBAR]\nShow=\n[NETWORK]\nZahnrad=1\n' > "$ini"
  fi
  # The workshop network: the peer's address, so no discovery broadcast is sent.
  korvel_demo_ini_set "$ini" RVL Address "$address"
  if [[ -n "$com" ]]; then
    korvel_demo_ini_set "$ini" POLLING COM "$com"
    korvel_demo_ini_set "$ini" POLLING Baudrate 38400
    # The peer's controllers 1 and 2 are on line; the other addresses are only probed now and then.
    korvel_demo_ini_set "$ini" ONLINE 1 0
    korvel_demo_ini_set "$ini" ONLINE 2 0
  fi
  [[ -z "$udp" ]] || korvel_demo_ini_set "$ini" NETWORK UDP "$udp"
  # The window "Aufträge" lists the orders through services of its own; its own location,
  # so it never takes the gateway's active orders for its own.
  if [[ ! -f "$root/settings/Auftrag.ini" ]]; then
    printf '[QOV]\nDLoc=BRAX-00003\nOrders=PLAXC00000\nResults=QOVTXOM013\n[QOVTXOM013]\nInfo=Motoroel\nSubService=QOVTXOM017\n' \
      > "$root/settings/Auftrag.ini"
  fi
}
