#!/usr/bin/env bash
# The live PC's firewall exceptions on a real firewalld (its own bus, this test's namespace):
#   firewall_exceptions_test.sh OSTSETUP_NETSH
# The rule exists from the add to the delete and never after; a rule left by a run that ended
# without its delete (a crash) goes with the next run's delete; a rule that was there before
# the wizard is never removed; a user whom firewalld refuses gets the reason and no record.
set -euo pipefail
netsh=$1
if [ -z "${VEXO_TEST_PEER_NETNS:-}" ]; then
  echo "skipped: needs the namespace lab of scripts/test"
  exit 77
fi
source "$(dirname "$(readlink -f "$0")")/../../scripts/nmlab"
ns=$(ip netns identify $$)
work=$(mktemp -d "${TMPDIR:-/tmp}/firewall.XXXXXX")
trap 'nmlab_services_down "$work/fw"' EXIT
mkdir -p "$work/fw"
echo "$ns" >"$work/fw/namespace"
nmlab_bus_up "$ns" "$work/fw"
nmlab_firewalld_up "$ns" "$work/fw"
export DBUS_SYSTEM_BUS_ADDRESS
DBUS_SYSTEM_BUS_ADDRESS=$(nmlab_bus "$work/fw")
export XDG_STATE_HOME=$work/state
ledger=$XDG_STATE_HOME/ostsetup/firewall-exceptions
failed=0
check() {  # check WHAT COMMAND...: the command must succeed
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
rule() { nmlab_firewall_cmd "$work/fw" --query-source-port=64512/udp >/dev/null 2>&1; }
no_rule() { ! rule; }
say() { [ "$("$netsh" firewall "$@")" = "Ok." ]; }

# The wizard's start: its program and its library, as it starts them, both at once.
"$netsh" firewall add allowedprogram /opt/ostsetup OSTWizard ENABLE >"$work/a1" &
first=$!
"$netsh" firewall add allowedprogram /opt/libvexo.so OSTlibrary ENABLE >"$work/a2"
wait "$first"
check "both adds answer Ok." grep -qx Ok. "$work/a1" "$work/a2"
check "the rule is there while the wizard runs" rule
check "one of the two recorded it" test "$(wc -l <"$ledger")" -eq 1
# A crash: no delete. The next run's start and end remove it.
check "the next start adds again" say add allowedprogram /opt/ostsetup OSTWizard ENABLE
check "the next start's library add" say add allowedprogram /opt/libvexo.so OSTlibrary ENABLE
check "still one record" test "$(wc -l <"$ledger")" -eq 1
check "delete of the program" say delete allowedprogram /opt/ostsetup
check "delete of the library" say delete allowedprogram /opt/libvexo.so
check "no rule after the wizard" no_rule
check "no record after the wizard" test ! -s "$ledger"

# The administrator's own rule stays.
nmlab_firewall_cmd "$work/fw" --add-source-port=64512/udp >/dev/null
check "add beside the administrator's rule" say add allowedprogram /opt/ostsetup OSTWizard ENABLE
check "nothing recorded" test ! -s "$ledger"
check "delete" say delete allowedprogram /opt/ostsetup
check "the administrator's rule is still there" rule
nmlab_firewall_cmd "$work/fw" --remove-source-port=64512/udp >/dev/null

# A user firewalld does not authorise, who reaches the bus as any desktop user does.
chmod a+x "$(dirname "$TMPDIR")" "$TMPDIR" "$work" "$work/fw" "$work/fw/bus"
mkdir -p "$work/nobody" && chown 65534:65534 "$work/nobody"
# The program and the project's libraries it loads, where that user can reach them: the build
# tree may lie in a folder closed to others.
mkdir -p "$work/program"
cp "$netsh" "$work/program/"
build_root=$(cd "$(dirname "$netsh")/.." && pwd)
ldd "$netsh" | awk -v root="$build_root/" 'index($3, root) == 1 {print $3}' | xargs -r cp -t "$work/program/"
chmod -R a+rX "$work/program"
refusal=$(setpriv --reuid=65534 --regid=65534 --clear-groups \
  env XDG_STATE_HOME="$work/nobody" LD_LIBRARY_PATH="$work/program" \
  "$work/program/$(basename "$netsh")" firewall add allowedprogram /opt/ostsetup OSTWizard ENABLE) && status=0 || status=$?
check "the refusal exits 1" test "$status" -eq 1
check "the refusal says why ($refusal)" grep -q "may not change firewalld's settings" <<<"$refusal"
check "nothing changed for the refused user" no_rule
check "no record for the refused user" test ! -s "$work/nobody/ostsetup/firewall-exceptions"
exit "$failed"
