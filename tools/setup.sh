#!/usr/bin/env bash
# Installs what korvu needs on Debian 12 and builds Squirrel where the
# distribution has no package of it. Safe to run again: it does no network
# work once everything is in place.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
prefix="$top/build/deps/squirrel"

packages=(cmake g++ make pkg-config libwxgtk3.2-dev libusb-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libcanberra-dev libcanberra-pulse
  clang-14 libclang-rt-14-dev imagemagick xz-utils patch ca-certificates
  desktop-file-utils udev dpkg-dev file groff-base)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The distribution's Squirrel is preferred when it has one.
have_system_squirrel=0
if dpkg-query -W -f='${Status}' libsquirrel-dev 2>/dev/null | grep -q "install ok installed"; then
  have_system_squirrel=1
elif apt-cache show libsquirrel-dev >/dev/null 2>&1; then
  missing+=(libsquirrel-dev)
  have_system_squirrel=1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq || true
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$have_system_squirrel" -eq 1 ] && exit 0
[ -f "$prefix/lib/libsquirrel_static.a" ] && [ -f "$prefix/lib/libsqstdlib_static.a" ] &&
  [ -f "$prefix/include/internal/sqvm.h" ] && exit 0

echo "setup: building Squirrel from the archive's source package"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A private apt configuration with one deb-src entry, so the system's sources stay as they are.
uri=$(apt-get indextargets --format '$(REPO_URI)' 2>/dev/null | grep -v -- '-security' | head -n 1)
[ -n "$uri" ] || uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v -- '-security' | head -n 1)
[ -n "$uri" ] || { echo "setup: no package archive configured" >&2; exit 1; }
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"
echo "deb-src [trusted=yes] ${uri%/} trixie main" > "$work/apt/sources.list.d/src.list"
aptopts=(-o "Dir::Etc::sourcelist=$work/apt/sources.list.d/src.list" -o "Dir::Etc::sourceparts=-"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o "APT::Sandbox::User=root")
apt-get "${aptopts[@]}" update -qq
# The .dsc may be missing on the archive; the two tarballs are what we need.
(cd "$work/src" && apt-get "${aptopts[@]}" source --download-only squirrel3 >/dev/null 2>&1 || true)
orig=$(ls "$work"/src/squirrel3_*.orig.tar.gz 2>/dev/null | head -n 1)
deb=$(ls "$work"/src/squirrel3_*.debian.tar.xz 2>/dev/null | head -n 1)
[ -n "$orig" ] && [ -n "$deb" ] || { echo "setup: could not fetch the squirrel3 source package" >&2; exit 1; }

mkdir -p "$work/tree"
tar -xzf "$orig" -C "$work/tree" --strip-components=1
tar -xJf "$deb" -C "$work/tree"
if [ -f "$work/tree/debian/patches/series" ]; then
  while read -r p; do
    case "$p" in ''|'#'*) continue ;; esac
    patch -d "$work/tree" -p1 -s < "$work/tree/debian/patches/$p"
  done < "$work/tree/debian/patches/series"
fi
grep -q MEMBER_MAX_COUNT "$work/tree/squirrel/sqclass.h" || { echo "setup: squirrel source lacks the CVE-2021-41556 fix" >&2; exit 1; }
grep -q sq_reservestack "$work/tree/squirrel/sqbaselib.cpp" || { echo "setup: squirrel source lacks the CVE-2022-30292 fix" >&2; exit 1; }

cmake -S "$work/tree" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DCMAKE_POLICY_VERSION_MINIMUM=3.5 -DCMAKE_INSTALL_PREFIX="$prefix" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; exit 1; }
cmake --build "$work/build" -j"$(nproc)" --target squirrel_static sqstdlib_static >>"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; exit 1; }
mkdir -p "$prefix/include" "$prefix/lib"
cp "$work/tree/include/"*.h "$prefix/include/"
# The VM's own headers let a cancel stop a script in a loop that calls no native.
mkdir -p "$prefix/include/internal"
cp "$work/tree/squirrel/"*.h "$prefix/include/internal/"
find "$work/build" -name 'libsquirrel_static.a' -exec cp {} "$prefix/lib/" \;
find "$work/build" -name 'libsqstdlib_static.a' -exec cp {} "$prefix/lib/" \;
echo "setup: Squirrel installed in $prefix"
