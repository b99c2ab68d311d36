#!/bin/sh
# Builds the programs, writes a demo game directory once (demo/ beside this
# repository's sources, the module's settings beside the built program), and
# starts a local visit as its first player on this terminal. The demo game
# directory holds a stand-in for the game's program, so INSTALL, CONFIG,
# REMOVE and CHECK can be tried on it as well; a world they removed the
# settings of is written again.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target kelwick demo_world
if [ ! -f "$root/demo/PLAYER.DAT" ] || [ ! -f "$root/demo/lord" ] ||
   [ ! -f "$root/build/program/KELWICK4.DAT" ]; then
  "$root/build/tools/demo_world" "$root/demo" "$root/build/program"
fi
# The settings name the directories as absolute paths; so does /G.
host=$(cd "$root/demo" && pwd -P)
cd "$root/build/program"
exec ./kelwick /N1 "/G$host/"
