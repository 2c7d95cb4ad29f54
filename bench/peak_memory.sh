#!/usr/bin/env bash
# Peak resident memory of the real program through a full scan of a 1,000,000-record log, beside
# the same run on an empty log: the grid check with a grid that matches nothing reads every
# record, then the main menu and "5" end the program. Each run is measured by /usr/bin/time -v in
# a detached 80x25 tmux session. Target: the large log within 1 MiB of the empty one.
#
# Usage: bench/peak_memory.sh PATH-TO-DUVLOG
set -euo pipefail

binary=$(realpath "${1:?usage: peak_memory.sh PATH-TO-DUVLOG}")
records=1000000
target_kib=1024
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=bench/tmux_kit.sh
source "$here/tmux_kit.sh"
# shellcheck source=bench/verdict.sh
source "$here/verdict.sh"

make_workdir peak

# One run in $1 (holding its record.dat): prints the run's peak resident set in KiB.
peak_of_run() {
  local dir=$1
  start_session "$dir" "/usr/bin/time -v -o time.tmp $binary; mv time.tmp time.txt"
  wait_for_text "RECORD'S"
  send_keys 3
  wait_for_text "ENTER GRID SQUARE WORKED"
  send_keys -l ZZ99
  send_keys Enter
  wait_for_text "Find more Grids (Y/N)?" 60
  # Only a record that matched would write " Found -- " on the screen.
  if screen_text | grep -qF "Found --"; then
    echo "a grid meant to match nothing was found:" >&2
    screen_text >&2
    return 1
  fi
  send_keys N Enter
  wait_for_text "RECORD'S"
  send_keys 5
  wait_for_file "$dir/time.txt" 30
  stop_session
  local status
  status=$(sed -n 's/^[[:space:]]*Exit status: //p' "$dir/time.txt")
  [[ $status == 0 ]] || {
    echo "the program ended with status $status" >&2
    return 1
  }
  sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$dir/time.txt"
}

mkdir "$work/empty" "$work/large"
make_log "$work/empty/record.dat" 0
make_log "$work/large/record.dat" "$records"
[[ $(stat -c %s "$work/large/record.dat") == $((records * 45)) ]] || {
  echo "the large log has the wrong size" >&2
  exit 1
}

empty_kib=$(peak_of_run "$work/empty")
large_kib=$(peak_of_run "$work/large")
report_figure peak_memory "peak memory growth, grid check over 1M records" $((large_kib - empty_kib)) KiB "<=" \
  "$target_kib" "peak $large_kib KiB beside $empty_kib KiB on an empty log"
