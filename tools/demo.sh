#!/bin/sh
# Builds the programs, writes a demo game directory once (demo/ beside this
# repository's sources, the module's settings beside the built program), and
# starts a local visit as its first player on this terminal.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target kelwick demo_world
if [ ! -f "$root/demo/PLAYER.DAT" ] || [ ! -f "$root/build/program/KELWICK4.DAT" ]; then
  "$root/build/tools/demo_world" "$root/demo" "$root/build/program"
fi
# The settings name the directories as absolute paths; so does /G.
host=$(cd "$root/demo" && pwd -P)
cd "$root/build/program"
exec ./kelwick /N1 "/G$host/"
