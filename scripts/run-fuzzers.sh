#!/usr/bin/env bash
# run-fuzzers.sh BIN_DIR CORPUS_DIR SECONDS: runs every *_fuzz in BIN_DIR on its seeds for SECONDS,
# with inputs of up to 1 MiB, so that the paths of long records and files are within reach.
# New inputs go to a scratch directory, so the committed seed corpus stays as it is; an input that
# fails is kept in BIN_DIR/artifacts/ to be run again (`BIN_DIR/NAME_fuzz ARTIFACT`).
set -euo pipefail
bin=$1 corpus=$2 seconds=$3
status=0
mkdir -p "$bin/artifacts"
for fuzzer in "$bin"/*_fuzz; do
  name=$(basename "$fuzzer" _fuzz)
  scratch=$(mktemp -d)
  echo "fuzzing $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -max_len=1048576 -print_final_stats=1 \
      -artifact_prefix="$bin/artifacts/$name-" \
      "$scratch" "$corpus/$name" \
      >"$scratch.log" 2>&1; then
    tail -n 40 "$scratch.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$scratch.log" | tail -n 2
    echo "  $(grep -oE 'exec/s: [0-9]+' "$scratch.log" | tail -n 1) (runs a second)"
  fi
  rm -rf "$scratch" "$scratch.log"
done
exit $status
