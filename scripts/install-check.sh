#!/usr/bin/env bash
# Builds the programs as a packager would (no tests), installs them into a staging folder,
# and checks the installed tree: every file in its place, the menu entry and the AppStream
# metadata valid, velcora --help runs from its installed place, velcora-cli run from there
# with an empty home fetches a bank from the built-in virtual synth, and no installed file
# names the folder it was built from. Then it makes the Debian package from the same build
# (build-install/velcora_VERSION_ARCH.deb), which scripts/package-check.sh checks. Extra
# arguments go to the first cmake call.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
build="$src/build-install"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
home="$work/home"
prefix=/usr

rm -rf "$build"
# Debian's own build flags, hardening included, as its packages of C++ programs are built.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
cmake --build "$build" -j "$(nproc)"
DESTDIR="$stage" cmake --install "$build"

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

root="$stage$prefix"
metainfo=io.github.velcora.velcora.metainfo.xml
for f in bin/velcora bin/velcora-cli bin/velcora-virtual-synth \
    "share/velcora/Default Audity.syx" "share/velcora/Default Composer.syx" \
    "share/velcora/Default XL-2.syx" share/applications/velcora.desktop \
    share/icons/hicolor/scalable/apps/velcora.svg share/metainfo/"$metainfo" \
    share/man/man1/velcora.1 \
    share/man/man1/velcora-cli.1 \
    share/man/man1/velcora-virtual-synth.1 share/doc/velcora/LICENSE; do
    [ -f "$root/$f" ] || fail "not installed: $f"
done
for f in "$root"/bin/*; do
    [ -x "$f" ] || fail "not executable: $f"
done

# What desktops and software centres read. Offline: the screenshot's address is not fetched.
desktop-file-validate "$root/share/applications/velcora.desktop" ||
    fail "the menu entry is not valid"
appstreamcli validate --no-net --pedantic "$root/share/metainfo/$metainfo" ||
    fail "the AppStream metadata is not valid"
# Its newest release is the one built: a new version needs its release entry.
version=$(sed -n 's/^project(Velcora VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
newest=$(grep -o -m1 '<release version="[^"]*"' "$root/share/metainfo/$metainfo" | cut -d'"' -f2)
[ "$newest" = "$version" ] ||
    fail "the newest release in $metainfo is $newest, the project's version $version"

# The installed program, alone with an empty home: no settings, no working folders yet.
mkdir -p "$home"
# The program with windows starts from its installed place and tells its options.
if usage=$(env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    "$root/bin/velcora" --help); then
    for option in --virtual-synth --model --settings --help; do
        grep -q -e "$option" <<<"$usage" || fail "velcora --help does not name $option"
    done
    echo "velcora --help lists its options"
else
    fail "velcora --help exited with $?"
fi
bank="$home/bank0.syx"
if env -i HOME="$home" PATH=/usr/bin:/bin "$root/bin/velcora-cli" get-bank 0 "$bank"; then
    size=$(stat -c %s "$bank")
    echo "fetched user bank 0: $size bytes"
    [ "$size" -gt 0 ] || fail "the bank file is empty"
else
    fail "velcora-cli get-bank exited with $?"
fi
# The shipped blank presets were found in the installed data folder and copied for use.
defaults=$(find "$home" -name Default.syx | wc -l)
[ "$defaults" -gt 0 ] || fail "no blank preset copied from share/velcora into the working folders"
# An installed program keeps its settings in the user's folders, even where it may write
# beside itself (a staging folder, a program run by root).
[ -f "$home/.config/velcora/Velcora.INI" ] || fail "no settings in ~/.config/velcora"
[ ! -e "$root/bin/Velcora.INI" ] || fail "settings written beside the installed program"

# Nothing installed names the source or build folder.
while IFS= read -r -d '' f; do
    n=$(grep -c -F -a -e "$src" "$f" || true)
    [ "$n" -eq 0 ] || fail "$n line(s) of ${f#"$root"/} name $src"
done < <(find "$root" -type f -print0)

if [ "$failed" -ne 0 ]; then
    echo "install check failed"
    exit 1
fi
echo "install check passed"

# The Debian package, from the same build.
rm -f "$build"/velcora_*.deb
(cd "$build" && cpack -G DEB)
ls -l "$build"/velcora_*.deb
