#!/usr/bin/env bash
# Dumps a cartridge with the dummy reader, working in the shipped data folder,
# and writes the image under the build directory.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/$build/demo"
mkdir -p "$out"
cd "$top/data"
echo "korvu-cli dump --board nrom.ad --out $out/demo.nes --reader dummy"
"$top/$build/bin/korvu-cli" dump --board nrom.ad --out "$out/demo.nes" --reader dummy
echo "image written: $out/demo.nes ($(stat -c %s "$out/demo.nes") bytes)"
