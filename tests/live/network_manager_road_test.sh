#!/usr/bin/env bash
# The whole road on the live platform (no simulated PC): the PC's adapter is managed by
# NetworkManager and starts on a fixed address in another subnet, the router's LAN has a DHCP
# server, and the wizard runs unattended. Run by own_lab in a lab of its own:
#   network_manager_road_test.sh CASE OSTSETUP TRX510_EMU
# CASE switch: the wizard switches the PC to automatic addressing through its netsh on
#   NetworkManager and ends on the finish page with an address from the router's DHCP range.
# CASE refused: NetworkManager does not manage the adapter, so the switch is refused; the road
#   ends on the Internet check's failure and the PC keeps its address.
# CASE desktop: the switch on a desktop's PC: firewalld runs (it drops the router's broadcast
#   answers unless the wizard lets them in), and beside the adapter cabled to the router are a
#   bridge, an adapter without carrier and one with carrier on a LAN without the router, whose
#   name comes last. The wizard finds the router on the right adapter, gives the router that
#   adapter's MAC to clone, and leaves firewalld as it found it.
set -euo pipefail
case_name=$1 ostsetup=$2 emulator=$3
if [ -z "${VEXO_TEST_PEER_NETNS:-}" ]; then
  echo "skipped: needs the namespace lab of scripts/test"
  exit 77
fi
source "$(dirname "$(readlink -f "$0")")/../../scripts/nmlab"
pc=$(ip netns identify $$)
peer=$VEXO_TEST_PEER_NETNS
work=$(mktemp -d "${TMPDIR:-/tmp}/nmroad.XXXXXX")
emulator_pid=
watcher_pid=
cleanup() {
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null && wait "$emulator_pid" 2>/dev/null
  [ -n "$watcher_pid" ] && kill "$watcher_pid" 2>/dev/null && { wait "$watcher_pid" 2>/dev/null || true; }
  nmlab_services_down "$work/nm"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED ($case_name): $*"
  for f in "$work/road.txt" "$work/router.log" "$work/nm/NetworkManager.log" "$work/nm/dnsmasq.log" "$work/nm/firewalld.log"; do
    [ -f "$f" ] && { echo "--- $f"; tail -n 60 "$f"; }
  done
  exit 1
}

# The PC as a user set it up for another router; NetworkManager holds its profile.
ip route flush dev vxh
mkdir -p "$work/nm"
echo "$pc" >"$work/nm/namespace"
nmlab_nm_up "$pc" vxh "$work/nm" 192.168.0.50/24 192.168.0.1
nmlab_wait_address "$pc" vxh 192.168.0.50/ || fail "NetworkManager did not put the PC on 192.168.0.50"
# The router passes its ISP's name servers on, as the emulated ISP has them.
nmlab_dhcp_up "$peer" vxp "$work/nm" 192.0.2.100 192.0.2.199 192.0.2.2 198.51.100.53,198.51.100.54
export DBUS_SYSTEM_BUS_ADDRESS
DBUS_SYSTEM_BUS_ADDRESS=$(nmlab_bus "$work/nm")

mac_clone=no
case $case_name in
  switch) expected_exit=0 ;;
  desktop)
    expected_exit=0
    mac_clone=yes
    ip link add vxbr0 type bridge
    ip addr add 10.7.0.1/24 dev vxbr0
    ip link set vxbr0 up
    ip link add vxdark type veth peer name vxdark1  # its other end stays down: no carrier
    ip link set vxdark up
    ip link add vxz0 type veth peer name vxz1       # a LAN without the router
    ip addr add 10.9.0.1/24 dev vxz0
    ip link set vxz1 up
    ip link set vxz0 up
    nmlab_firewalld_up "$pc" "$work/nm" || fail "firewalld did not start"
    ;;
  refused)
    expected_exit=9
    nmlab_nmcli "$work/nm" device set vxh managed no ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac

printf '{"restart_seconds": 2, "groups": [10, 11], "isp": {"type": "dhcp"}}\n' >"$work/router.json"
ip netns exec "$peer" "$emulator" --adapter vxp --wan vxw --config "$work/router.json" --state "$work/state.json" \
  2>"$work/router.log" &
emulator_pid=$!
for _ in $(seq 200); do
  grep -q '^listening on' "$work/router.log" && break
  kill -0 "$emulator_pid" 2>/dev/null || fail "the router emulator did not start"
  sleep 0.05
done

printf '[router]\npassword = factory\n\n[internet]\ntype = dynamic\nmac_clone = %s\n' "$mac_clone" >"$work/answers.ini"
chmod 600 "$work/answers.ini"
if [ "$case_name" = desktop ]; then
  # Notes whether the wizard's rule is in firewalld while it runs.
  ( while sleep 0.2; do
      nmlab_firewall_cmd "$work/nm" --query-source-port=64512/udp >/dev/null 2>&1 && touch "$work/rule-seen"
    done ) &
  watcher_pid=$!
fi
status=0
env -u OSTSETUP_MACHINE -u http_proxy -u https_proxy -u ftp_proxy -u all_proxy -u HTTP_PROXY -u HTTPS_PROXY -u FTP_PROXY -u ALL_PROXY QT_QPA_PLATFORM=offscreen HOME="$work" XDG_STATE_HOME="$work/state" \
  timeout 120 "$ostsetup" --answers "$work/answers.ini" >"$work/road.txt" 2>&1 || status=$?
[ "$status" -eq "$expected_exit" ] || fail "exit $status, expected $expected_exit"

address=$(ip -4 -o addr show dev vxh | awk '{print $4}')
case $case_name in
  switch)
    grep -q 'page 19: Congratulations!' "$work/road.txt" || fail "no finish page"
    [[ $address =~ ^192\.0\.2\.1[0-9][0-9]/24$ ]] || fail "the PC is on $address, not on an address of the router's DHCP range"
    grep -q "^method=auto" "$work/nm/etc/system-connections/"*.nmconnection || fail "the profile is not on automatic addressing"
    ;;
  desktop)
    grep -q 'page 19: Congratulations!' "$work/road.txt" || fail "no finish page"
    [[ $address =~ ^192\.0\.2\.1[0-9][0-9]/24$ ]] || fail "the PC is on $address, not on an address of the router's DHCP range"
    [ -e "$work/rule-seen" ] || fail "firewalld never let the router's answers in while the wizard ran"
    # The wizard starts its removal as it closes, without waiting for it.
    for _ in $(seq 200); do
      nmlab_firewall_cmd "$work/nm" --query-source-port=64512/udp >/dev/null 2>&1 || break
      sleep 0.05
    done
    nmlab_firewall_cmd "$work/nm" --query-source-port=64512/udp >/dev/null 2>&1 &&
      fail "the wizard's firewalld rule is still there 10 s after it closed"
    own_mac=$(tr -d ':' </sys/class/net/vxh/address | tr a-f A-F)
    cloned=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["settings"]["11.1.10"])' "$work/state.json" | tr -d ':-' | tr a-f A-F)
    [ "$cloned" = "$own_mac" ] || fail "the router clones $cloned, not the MAC of the adapter that reached it ($own_mac)"
    ;;
  refused)
    grep -q 'page 18:' "$work/road.txt" || fail "the road did not reach the Internet check"
    grep -q 'page 19:' "$work/road.txt" && fail "the road reached the finish page"
    [ "$address" = 192.168.0.50/24 ] || fail "the PC is on $address, not on its own 192.168.0.50/24"
    grep -q "^method=manual" "$work/nm/etc/system-connections/"*.nmconnection || fail "the profile was changed"
    ;;
esac
echo "passed ($case_name): PC on $address"
