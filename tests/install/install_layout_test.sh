#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with prefix /usr, checks that every
# file is there and valid, and runs the installed korvu-cli from a clean
# directory: it must seed a new workspace from the installed data folder and
# dump with the scripts it finds there. With a display, the installed window
# must make its workspace too.
# Usage: install_layout_test.sh BUILD_DIR GUI_BUILT(0|1)
set -euo pipefail
build=$1
gui=$2
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/../../data" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >"$stage/install.log"
usr=$stage/root/usr
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect_file() { [ -f "$usr/$1" ] || fail "not installed: /usr/$1"; }
expect_program() { [ -x "$usr/$1" ] || fail "not installed as a program: /usr/$1"; }

expect_program bin/korvu-cli
expect_file lib/udev/rules.d/70-korvu.rules
expect_file share/man/man1/korvu-cli.1.gz
expect_file share/doc/korvu/README.md
expect_file share/doc/korvu/board-scripts.md
while IFS= read -r -d '' file; do
  name=${file#"$data"/}
  cmp -s "$file" "$usr/share/korvu/$name" || fail "shipped data file not installed: $name"
done < <(find "$data" -type f ! -path '*/.*' -print0)

if [ "$gui" = 1 ]; then
  expect_program bin/korvu
  expect_file share/man/man1/korvu.1.gz
  expect_file share/applications/korvu.desktop
  expect_file share/icons/hicolor/scalable/apps/korvu.svg
  expect_file share/icons/hicolor/48x48/apps/korvu.png
  expect_file share/icons/hicolor/256x256/apps/korvu.png
  # Icon themes skip a picture whose size is not its folder's.
  for size in 48 256; do
    file "$usr/share/icons/hicolor/${size}x${size}/apps/korvu.png" | grep -q "PNG image data, $size x $size," ||
      fail "the ${size}x${size} icon is not a $size x $size PNG"
  done
  desktop=$usr/share/applications/korvu.desktop
  desktop-file-validate "$desktop" || fail "desktop entry does not validate"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | sort -u)
  [ "$exec_name" = korvu ] || fail "desktop entry starts '$exec_name', not the installed korvu"
fi

rules=$usr/lib/udev/rules.d/70-korvu.rules
bash "$here/udev_rule_check.sh" "$rules" || fail "udev rule does not check"
# uaccess only works for rules read before 73-seat-late.rules applies it.
[[ "$(basename "$rules")" < 73-seat-late.rules ]] || fail "udev rule sorts after 73-seat-late.rules"
for key in 'SUBSYSTEM=="usb"' 'ATTR{idVendor}=="16c0"' 'ATTR{idProduct}=="05dc"' 'ATTR{product}=="zelko"' 'TAG+="uaccess"'; do
  grep -v '^#' "$rules" | grep -qF "$key" || fail "udev rule lacks $key"
done

for manual in "$usr"/share/man/man1/*.gz; do
  warnings=$(zcat "$manual" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$manual"): $warnings"
done

# A board only the installed data folder has shows the workspace came from there.
cp "$usr/share/korvu/nrom.ad" "$usr/share/korvu/installed-only.ad"
mkdir "$stage/clean" "$stage/home"
(cd "$stage/clean" && env -u XDG_DATA_HOME HOME="$stage/home" "$usr/bin/korvu-cli" dump --reader dummy \
  --board installed-only.ad --out "$stage/dummy.nes" >"$stage/dump.log" 2>&1) ||
  fail "installed korvu-cli cannot dump from a clean directory: $(cat "$stage/dump.log")"
workspace=$stage/home/.local/share/korvu
[ -f "$workspace/dumpcore.nut" ] || fail "no workspace made in $workspace: $(cat "$stage/dump.log")"
[ -f "$workspace/installed-only.ad" ] || fail "workspace not seeded from the installed data folder"
grep -qF "workspace: created $workspace with" "$stage/dump.log" || fail "the log does not say the workspace was made"
[ -s "$stage/dummy.nes" ] || fail "no image written"

# Started from the menu (no scripts where it starts), the installed window makes
# its workspace before it opens. It runs until it is stopped, so watch for the
# workspace, bounded.
if [ "$gui" = 1 ] && [ -n "${DISPLAY:-}" ]; then
  mkdir "$stage/menu" "$stage/menu-home"
  (cd "$stage/menu" && exec env -u XDG_DATA_HOME HOME="$stage/menu-home" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
    "$usr/bin/korvu" --dummy >"$stage/window.log" 2>&1) &
  window=$!
  manifest=$stage/menu-home/.local/share/korvu/.korvu-shipped
  for _ in $(seq 100); do
    [ -f "$manifest" ] && break
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
  done
  kill "$window" 2>/dev/null || true
  wait "$window" 2>/dev/null || true
  [ -f "$manifest" ] || fail "the installed window made no workspace: $(cat "$stage/window.log")"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "installed layout complete"
