#!/usr/bin/env bash
# The Debian packages as a user on Debian gets them: lintian on each; then, in a throwaway Debian 12
# root made with mmdebstrap (never this machine's own system), apt installs them with their
# dependencies, the installed programs answer --version and --help, man shows every page, the
# wizard walks one unattended road against the installed router emulator in a lab of network
# namespaces with nothing but the root's programs on PATH, and apt purges the packages, leaving
# nothing of theirs behind.
#   tests/packaging/packages_test.sh DEBS_DIR
# The root's base (a tarball) and the dependencies' .debs are kept in
# $OSTSETUP_PACKAGES_CACHE (default /var/cache/trx510-setup-packages-test) for the next run; a
# base older than a week is made anew. Needs root.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/netlab

debs=$(cd "${1:?usage: packages_test.sh DEBS_DIR}" && pwd)
cache=${OSTSETUP_PACKAGES_CACHE:-/var/cache/trx510-setup-packages-test}
base=$cache/bookworm-base.tar
started=$SECONDS
work=$(mktemp -d /var/tmp/packages-test-XXXXXX)
root=$work/root
prefix=vxk$$
emulator_pid=""

cleanup() {
  if [ -n "$emulator_pid" ]; then
    kill "$emulator_pid" 2>/dev/null || true
    wait "$emulator_pid" 2>/dev/null || true
  fi
  netlab_lab_down "$prefix"
  # Every mount into the root lives in a mount namespace of its own, gone with its process; a
  # mount still seen here would let the removal reach this machine's /dev, so it is left.
  if findmnt -rn -o TARGET | grep -q "^$root"; then
    echo "packages: mounts left under $root; not removed" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step() { printf '== packages: %s (%d s)\n' "$1" $((SECONDS - started)); }
fail() { echo "packages: FAIL: $*" >&2; exit 1; }

# A command in the root, with /proc, /sys and /dev, in a mount namespace that ends with it, and
# with an environment of its own: the root's programs only. Every step replaces itself, so that a
# lab's router emulator keeps the pid it was started with.
in_root_script='
  root=$1; shift
  mount -t proc proc "$root/proc" && mount -t sysfs sysfs "$root/sys" && mount --rbind /dev "$root/dev" || exit 97
  [ -e "$root/etc/hosts" ] || : >"$root/etc/hosts"
  mount --bind /etc/hosts "$root/etc/hosts" || exit 97
  exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    XDG_RUNTIME_DIR=/tmp/runtime DEBIAN_FRONTEND=noninteractive "$@"'
in_root() { unshare --mount --propagation private -- /bin/sh -c "$in_root_script" sh "$root" "$@"; }
# The same in a namespace of the lab.
in_lab_root() {
  local namespace=$1; shift
  ip netns exec "$namespace" unshare --mount --propagation private -- /bin/sh -c "$in_root_script" sh "$root" "$@"
}

packages=()
for deb in "$debs"/*.deb; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
[ ${#packages[@]} -ge 4 ] || fail "expected the four packages in $debs, found: ${packages[*]}"
version=$(dpkg-deb -f "$debs/$(ls "$debs" | grep '^trx510-setup_')" Version)

step "lintian on ${packages[*]}"
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$debs"/*.deb >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt"; fail "lintian reports errors or warnings"; }
printf 'lintian: %d errors, %d warnings, %d infos (overrides, each explained: packaging/*.lintian-overrides)\n' \
  "$(grep -c '^E:' "$work/lintian.txt" || true)" "$(grep -c '^W:' "$work/lintian.txt" || true)" \
  "$(grep -c '^I:' "$work/lintian.txt" || true)"
grep '^I:' "$work/lintian.txt" | sed 's/^/    /' || true

step "the throwaway root"
mkdir -p "$cache/archives"
if [ -z "$(find "$base" -mtime -7 2>/dev/null)" ]; then
  mmdebstrap --quiet --variant=apt --format=tar --include=man-db bookworm "$base.$$.tar" >/dev/null
  mv "$base.$$.tar" "$base"
fi
mkdir "$root"
tar -C "$root" -xf "$base"
cp "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
mkdir -p "$root/tmp/debs" "$root/tmp/lab" && cp "$debs"/*.deb "$root/tmp/debs/"
mkdir -m 700 "$root/tmp/runtime"

step "apt install ./*.deb in the root"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends $(cd "$root" && ls tmp/debs/*.deb | sed 's|^|./|') \
  >"$work/apt-install.txt" 2>&1 || { cat "$work/apt-install.txt"; fail "apt could not install the packages"; }
cp -n "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null || true
# What the packages installed, kept to look for after the purge.
in_root dpkg-query -L "${packages[@]}" | sort -u >"$work/files.txt"

step "the installed programs"
output=$(in_root ostsetup --version) || fail "ostsetup --version: exit $?"
[ "$output" = "ostsetup $version" ] || fail "ostsetup --version says '$output', not 'ostsetup $version'"
output=$(in_root vexo --help) || fail "vexo --help: exit $?"
grep -q '^Usage: vexo' <<<"$output" || fail "vexo --help: $output"
for page in 1:ostsetup 1:vexo 1:trx510-emu 1:simpc 3:vexo; do
  shown=$(in_root env MANWIDTH=80 man -P cat "${page%%:*}" "${page#*:}" 2>&1) || fail "man ${page/:/ }: $shown"
  grep -q "^NAME" <<<"$shown" && grep -Eq "^ +${page#*:} +- " <<<"$shown" || fail "man ${page/:/ } shows: $shown"
done

step "one unattended road in the lab with the installed programs"
netlab_lab_up "$prefix"
cat >"$root/tmp/lab/router.json" <<'JSON'
{"restart_seconds": 5, "isp": {"type": "pppoe", "user": "road@isp.example", "password": "dial-in"}}
JSON
cat >"$root/tmp/lab/answers.ini" <<'INI'
[router]
password = factory

[internet]
type = pppoe
user = road@isp.example
password = dial-in

[wireless]
name = Packaged
channel = auto
security = wpa2-psk
key = packaged passphrase
INI
chmod 600 "$root/tmp/lab/answers.ini"
# Not through a function, so that the pid is the emulator's: each step replaces itself.
ip netns exec "$prefix-router" unshare --mount --propagation private -- /bin/sh -c "$in_root_script" sh "$root" \
  trx510-emu --adapter vxlan --wan vxw --config /tmp/lab/router.json --state /tmp/lab/state.json 2>"$work/router.log" &
emulator_pid=$!
for _ in $(seq 100); do
  grep -q '^listening on' "$work/router.log" && break
  kill -0 "$emulator_pid" 2>/dev/null || { cat "$work/router.log"; fail "the installed trx510-emu did not start"; }
  sleep 0.1
done
grep -q '^listening on' "$work/router.log" || { cat "$work/router.log"; fail "no 'listening on' from trx510-emu within 10 s"; }
in_root simpc create /tmp/lab/pc xp >/dev/null
status=0
in_lab_root "$prefix-pc" ostsetup --machine /tmp/lab/pc --answers /tmp/lab/answers.ini >"$work/road.txt" 2>&1 ||
  status=$?
sed 's/^/    /' "$work/road.txt"
[ "$status" = 0 ] || { sed 's/^/    router| /' "$work/router.log"; fail "the unattended road ended with exit $status, not 0"; }
grep -q '^done: ' "$work/road.txt" || fail "the road did not reach the finish page"
adapters=$(in_root simpc show /tmp/lab/pc adapters)
grep -q 'dhcp on' <<<"$adapters" || fail "the PC was not switched to automatic addressing: $adapters"
grep -q '"wan_type": *"pppoe"' "$root/tmp/lab/state.json" || fail "the router saved no PPPoE WAN: $(cat "$root/tmp/lab/state.json")"
kill "$emulator_pid"; wait "$emulator_pid" 2>/dev/null || true; emulator_pid=""
netlab_lab_down "$prefix"

step "apt purge ${packages[*]}"
in_root apt-get purge -y -qq "${packages[@]}" >"$work/apt-purge.txt" 2>&1 ||
  { cat "$work/apt-purge.txt"; fail "apt could not remove the packages"; }
left=$(in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null | grep -v '^un ' || true)
[ -z "$left" ] || fail "dpkg still knows: $left"
# Every file of theirs is gone; a folder of theirs only stays while another package owns it.
leftovers=()
while read -r path; do
  [ -n "$path" ] && [ "$path" != / ] || continue
  if [ -L "$root$path" ] || [ -f "$root$path" ]; then
    leftovers+=("$path")
  elif [ -d "$root$path" ] && ! in_root dpkg-query -S "$path" </dev/null >/dev/null 2>&1; then
    leftovers+=("$path/")
  fi
done <"$work/files.txt"
[ ${#leftovers[@]} = 0 ] || fail "left after the purge: ${leftovers[*]}"
step "passed: $(wc -l <"$work/files.txt") paths installed and removed"
