#!/usr/bin/env bash
# The fuzzers' long run: every libFuzzer program of a KELWICK_FUZZ build for
# RUNS executions (default 10 million) over its seed corpus, PARALLEL
# processes at once (default 8). A target named NAME*K runs as K processes of
# RUNS/K executions each, sharing one corpus directory. Prints one line per
# process (executions, seconds, executions per second, peak memory, outcome)
# as each ends, then one per target with the executions summed.
# Usage: bench/fuzz_long_run.sh BUILD_DIR [RUNS] [PARALLEL] [TARGET...]
# (no TARGET: every program of the build, one process each). With
# FUZZ_SECONDS set, each process also stops after that many seconds; with
# FUZZ_TAG set, its log names carry the tag, so a second run adds to a first;
# FUZZ_MAX_LEN sets the longest input of every target (see max_len_of).
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [RUNS] [PARALLEL] [TARGET...]}
runs=${2:-10000000}
parallel=${3:-8}
shift $(($# < 3 ? $# : 3))
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$build/long_run
mkdir -p "$work"

# The longest input a target's fuzzer makes. Left alone, libFuzzer takes the
# biggest seed or 4096 bytes, and the checks of the byte-stream readers feed
# each input several times over, byte by byte, so their cost grows with its
# length while 1024 bytes is already far past every field and line limit the
# readers have (255-byte lines, 16-byte key sequences, 32-byte parameters).
# The connection gets 2560 bytes, enough to span several of its 1024-byte
# reads and, with every byte a doubled telnet IAC, to overflow its 4096-byte
# output buffer. Seeds longer than this are cut to it here; the replay in
# ctest runs them whole, and its generated inputs of up to 64 KB.
max_len_of() {
  if [[ -n ${FUZZ_MAX_LEN:-} ]]; then
    echo "$FUZZ_MAX_LEN"
    return
  fi
  case $1 in
    telnet_input) echo 2560 ;;
    *) echo 1024 ;;
  esac
}
export -f max_len_of

run_one() {
  local name=$1 worker=$2 runs=$3 build=$4 work=$5 source_dir=$6
  local dir=$work/$name started=$SECONDS outcome=ok
  worker=${FUZZ_TAG:-}$worker
  mkdir -p "$dir/corpus"
  "$build/tests/fuzz/${name}_fuzzer" -runs="$runs" -max_total_time="${FUZZ_SECONDS:-0}" \
    -max_len="$(max_len_of "$name")" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "$source_dir/tests/fuzz/corpus/$name" \
    >"$dir/log.$worker" 2>&1 || outcome="FAILED (see $dir/log.$worker)"
  local seconds=$((SECONDS - started)) executions rss
  executions=$(awk '/stat::number_of_executed_units/ { print $2 }' "$dir/log.$worker")
  rss=$(awk '/stat::peak_rss_mb/ { print $2 }' "$dir/log.$worker")
  printf '%-20s #%s %10s runs %6s s %8s/s  peak RSS %5s MB  %s\n' "$name" "$worker" \
    "${executions:-?}" "$seconds" "$((${executions:-0} / (seconds > 0 ? seconds : 1)))" \
    "${rss:-?}" "$outcome"
}
export -f run_one

targets=("$@")
if ((${#targets[@]} == 0)); then
  for program in "$build"/tests/fuzz/*_fuzzer; do targets+=("$(basename "${program%_fuzzer}")"); done
fi
jobs=()
for target in "${targets[@]}"; do
  name=${target%\**}
  workers=1
  [[ $target == *\** ]] && workers=${target#*\*}
  for ((worker = 1; worker <= workers; ++worker)); do
    jobs+=("$name $worker $(((runs + workers - 1) / workers))")
  done
done
printf '%s\n' "${jobs[@]}" |
  xargs -P "$parallel" -L1 bash -c 'run_one "$@" "'"$build"'" "'"$work"'" "'"$source_dir"'"' _

echo
for target in "${targets[@]}"; do
  name=${target%\**}
  total=$(cat "$work/$name"/log.* | awk '/stat::number_of_executed_units/ { sum += $2 } END { print sum + 0 }')
  corpus=$(find "$work/$name/corpus" -type f | wc -l)
  printf '%-20s %10s executions  corpus %5s\n' "$name" "$total" "$corpus"
done
