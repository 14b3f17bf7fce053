#!/usr/bin/env bash
# Checks the Debian package made by scripts/install-check.sh: lintian finds no error in it, it
# installs under /usr only and names no folder of the build machine, and it installs and runs
# on a clean Debian 12. For that last part a minimal Debian 12 root is made with debootstrap
# (kept as a tarball in a cache folder, so that later runs on the same machine only unpack
# it), the package is installed there with apt-get, so that its dependencies alone bring Qt and
# RtMidi, and the programs run there as a user with an empty home: velcora-cli --help,
# velcora-cli get-bank from the built-in virtual synth, and velcora --virtual-synth on an Xvfb
# screen of this machine until its main window shows, whose picture is kept.
#
#   bash scripts/package-check.sh [PACKAGE.deb]      (default: build-install/velcora_*.deb)
#
# Needs root (chroot and mounts) and the network to reach the Debian mirror. Environment:
# VELCORA_ROOT_CACHE the cache folder (default /var/cache/velcora-package-check as root),
# VELCORA_DEBIAN_MIRROR the mirror (default http://deb.debian.org/debian),
# VELCORA_PACKAGE_CHECK_OUT where the screenshot goes (default build-install/package-check).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=VELCORA_ROOT_CACHE,VELCORA_DEBIAN_MIRROR,VELCORA_PACKAGE_CHECK_OUT \
        bash "$0" "$@"
fi

if [ $# -gt 0 ]; then
    deb=$(realpath "$1")
else
    debs=(build-install/velcora_*.deb)
    [ -f "${debs[0]}" ] || {
        echo "no package in build-install/: run scripts/install-check.sh first" >&2
        exit 2
    }
    deb=$(realpath "${debs[0]}")
fi
suite=bookworm
mirror=${VELCORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${VELCORA_ROOT_CACHE:-/var/cache/velcora-package-check}
out=${VELCORA_PACKAGE_CHECK_OUT:-$src/build-install/package-check}
# A root made from another mirror or suite is another root.
tarball="$cache/$suite-minbase-$(printf '%s' "$mirror" | md5sum | cut -c1-8).tar"
archives="$cache/archives"
mkdir -p "$cache" "$archives" "$out"
started=$SECONDS

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# Everything of one run lies under $work; the cleanup unmounts whatever is mounted below it,
# deepest first, and removes the folder only when nothing is mounted there any more, so that
# no removal ever walks into a mounted file system.
work=$(mktemp -d /var/tmp/velcora-package-check.XXXXXX)
root="$work/root"
pids=()
mounted_below() {
    findmnt -rn -o TARGET | awk -v w="$work/" 'index($0 "/", w) == 1' | sort -r
}
cleanup() {
    local pid target
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    for target in $(mounted_below); do
        umount "$target" 2>/dev/null || umount -l "$target" || true
    done
    if [ -n "$(mounted_below)" ]; then
        echo "still mounted below $work, left in place:" >&2
        mounted_below >&2
        return
    fi
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

echo "== the package: $(basename "$deb")"
dpkg-deb --field "$deb"
echo "size: $(stat -c %s "$deb") bytes"
if lintian --fail-on error --display-level '>=warning' "$deb" >"$work/lintian.txt" 2>&1; then
    echo "lintian: no errors"
else
    fail "lintian found errors"
fi
grep -v 'running with root privileges' "$work/lintian.txt" | sed 's/^/  lintian: /' || true

# Every path under /usr, and no file names the project's folder.
outside=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v -E '^\./(usr(/.*)?)?$' || true)
[ -z "$outside" ] || fail "installed outside /usr: $outside"
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
if named=$(grep -r -l -F -a -e "$src" "$work/unpacked"); then
    fail "files of the package name $src: $named"
fi

# The fresh root. It installs nothing but what debootstrap's minbase brings; the package
# brings the rest.
if [ ! -f "$tarball" ]; then
    echo "== making a minimal Debian 12 root (no cached one in $cache)"
    fresh="$work/fresh"
    debootstrap --variant=minbase "$suite" "$fresh" "$mirror" >"$work/debootstrap.log" 2>&1 || {
        tail -20 "$work/debootstrap.log"
        fail "debootstrap failed"
        exit 1
    }
    tar -C "$fresh" --numeric-owner -cf "$tarball.part" .
    mv "$tarball.part" "$tarball"
    rm -rf --one-file-system "$fresh"
    echo "root made and kept in $tarball after $((SECONDS - started)) s"
fi
mkdir "$root"
tar -C "$root" --numeric-owner -xf "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb ${mirror%/debian}/debian-security $suite-security main
EOF
# No service of a package starts inside the root, and dpkg does not wait for the disk after
# every file: the root is thrown away.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
echo "root ready after $((SECONDS - started)) s"
mount -t proc proc "$root/proc"
# A private shared-memory folder: the root never sees this machine's /dev/shm.
mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs "$root/dev/shm"

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}

echo "== installing the package in the root"
cp "$deb" "$root/tmp/"
chmod 644 "$root/tmp/$(basename "$deb")"
# The packages downloaded by earlier runs, so that a warm run fetches only what changed.
find "$archives" -name '*.deb' -exec cp -t "$root/var/cache/apt/archives/" {} +
in_root apt-get -q update >"$work/apt.log" 2>&1 || {
    tail -20 "$work/apt.log"
    fail "apt-get update failed in the root"
    exit 1
}
echo "package lists fetched after $((SECONDS - started)) s"
# Without the recommended packages: what Depends names must be enough to run.
if in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends ./$(basename "$deb")" >>"$work/apt.log" 2>&1; then
    grep -E '^(Need to get|After this operation)' "$work/apt.log" || true
else
    tail -30 "$work/apt.log"
    fail "apt-get install of the package failed in the root"
    exit 1
fi
# The Qt plugins the program loads at run time, which no binary names: the package's
# dependencies must bring them.
for plugin in platforms/libqxcb.so iconengines/libqsvgicon.so; do
    [ -n "$(find "$root/usr/lib" -path "*/qt6/plugins/$plugin")" ] ||
        fail "the package's dependencies bring no Qt plugin $plugin"
done
rm -f "$archives"/*.deb
find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -t "$archives/" {} +
echo "installed after $((SECONDS - started)) s"

# The checks run as a user (no entry in /etc/passwd is needed) with an empty home.
user=1000:1000
install -d -o 1000 -g 1000 "$root/home/user"
as_user() {
    chroot --userspec=$user "$root" /usr/bin/env -i HOME=/home/user PATH=/usr/bin:/bin \
        LANG=C.UTF-8 "$@"
}
touch "$root/tmp/stamp"
sleep 1

if usage=$(as_user velcora-cli --help 2>&1); then
    grep -q -e get-bank <<<"$usage" || fail "velcora-cli --help does not name get-bank"
    echo "velcora-cli --help ran"
else
    fail "velcora-cli --help exited with $?: $usage"
fi
if as_user velcora-cli get-bank 0 /home/user/bank0.syx >"$work/cli.log" 2>&1; then
    size=$(stat -c %s "$root/home/user/bank0.syx")
    echo "fetched user bank 0: $size bytes"
    [ "$size" -gt 0 ] || fail "the bank file is empty"
else
    fail "velcora-cli get-bank exited with $?: $(cat "$work/cli.log")"
fi
[ -n "$(find "$root/home/user" -name Default.syx)" ] ||
    fail "no blank preset copied from /usr/share/velcora into the working folders"
[ -f "$root/home/user/.config/velcora/Velcora.INI" ] ||
    fail "the settings are not in ~/.config/velcora"
# Root may write into /usr/bin, yet an installed program keeps its settings in root's home.
mkdir -p "$root/root/empty"
if chroot "$root" /usr/bin/env -i HOME=/root/empty PATH=/usr/bin:/bin \
    velcora-cli get-bank 1 /root/empty/bank1.syx >"$work/cli.log" 2>&1; then
    [ -f "$root/root/empty/.config/velcora/Velcora.INI" ] ||
        fail "run as root, velcora-cli kept its settings elsewhere than in ~/.config/velcora"
else
    fail "velcora-cli get-bank as root exited with $?: $(cat "$work/cli.log")"
fi

# The program with windows on an Xvfb screen of this machine: X clients in the root reach it
# through its abstract socket, so the root needs no X server of its own.
echo "== velcora --virtual-synth on Xvfb"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
display=""
read -r -t 20 display <"$work/display" || true
[ -n "$display" ] || {
    cat "$work/xvfb.log"
    fail "Xvfb did not start"
    exit 1
}
as_user QT_QPA_PLATFORM=xcb DISPLAY=":$display" velcora --virtual-synth \
    >"$work/velcora.log" 2>&1 &
pids+=($!)
gui=$!
shown=""
for _ in $(seq 1 120); do
    kill -0 "$gui" 2>/dev/null || break
    # The main window's title begins with the program's name; the splash has none.
    if xwininfo -display ":$display" -root -tree 2>/dev/null | grep -q -E '^ +0x[0-9a-f]+ "Velcora'; then
        shown=yes
        break
    fi
    sleep 0.5
done
if [ -n "$shown" ]; then
    # Time for the splash to close and the first bank to be drawn.
    sleep 3
    import -display ":$display" -window root "$out/main-window.png"
    echo "main window shown; picture in $out/main-window.png"
else
    cat "$work/velcora.log"
    fail "velcora --virtual-synth showed no main window"
fi
kill "$gui" 2>/dev/null || true

changed=$(find "$root/usr" -newer "$root/tmp/stamp" -print)
[ -z "$changed" ] || fail "the programs wrote under /usr: $changed"

echo "package step took $((SECONDS - started)) s"
if [ "$failed" -ne 0 ]; then
    echo "package check failed"
    exit 1
fi
echo "package check passed"
