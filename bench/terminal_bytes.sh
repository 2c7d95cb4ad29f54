#!/usr/bin/env bash
# Bytes the real program writes to its terminal: the first full main-menu frame (terminal set-up
# included), and the rate at the idle main menu, where only the clock changes. Everything the
# program writes to the pane is copied to a file by tmux pipe-pane before the program starts.
# Target: under 100 bytes per second at the idle main menu. The write calls that carry the first
# menu frame and an "End of Search" frame are counted by strace (each frame one write: over a
# network every write is a packet of its own).
#
# Usage: bench/terminal_bytes.sh PATH-TO-DUVLOG [IDLE-SECONDS]
set -euo pipefail

binary=$(realpath "${1:?usage: terminal_bytes.sh PATH-TO-DUVLOG [IDLE-SECONDS]}")
idle_seconds=${2:-10}
target_bps=100
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=bench/tmux_kit.sh
source "$here/tmux_kit.sh"
# shellcheck source=bench/verdict.sh
source "$here/verdict.sh"

make_workdir bytes

bytes_so_far() { stat -c %s "$work/output"; }
now() { date +%s.%N; }

# Write calls to the terminal so far, when strace traces the program: those to the descriptor that
# switched to the program's screen (curses writes on a descriptor of the terminal of its own).
tracer=()
if command -v strace >/dev/null; then tracer=(strace -qq -e trace=write -o "$work/writes"); fi
writes_so_far() {
  if ((${#tracer[@]} == 0)); then echo 0; return; fi
  local fd
  fd=$(grep -m1 -F '[?1049h' "$work/writes" 2>/dev/null | sed -E 's/^write\(([0-9]+),.*/\1/')
  [[ -n $fd ]] || { echo 0; return; }
  grep -c "^write($fd," "$work/writes" 2>/dev/null || true
}

# The program waits for the go file, so the pipe is in place before its first byte.
start_session "$work" "while [ ! -e go ]; do sleep 0.05; done; exec ${tracer[*]} $binary"
: >"$work/output"
bench_tmux pipe-pane -o -t bench "cat >> '$work/output'"
touch "$work/go"
wait_for_text "RECORD'S"
# The frame is written in one refresh; a moment more lets the pipe pass all of it on.
sleep 0.3
frame=$(bytes_so_far)
frame_writes=$(writes_so_far)

start=$(now)
before=$(bytes_so_far)
sleep "$idle_seconds"
after=$(bytes_so_far)
seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
rate=$(awk -v n=$((after - before)) -v s="$seconds" 'BEGIN { print n / s }')

# "End of Search": the frame stands for a second before the question is asked.
send_keys 2
wait_for_text "ENTER CALLSIGN TO BE FOUND"
send_keys -l QQQQQQ
sleep 0.3
before=$(writes_so_far)
send_keys Enter
wait_for_text "End of Search"
sleep 0.3
search_writes=$(($(writes_so_far) - before))
send_keys N Enter
wait_for_text "RECORD'S"

send_keys 5
printf 'Terminal output, real program in an 80x25 tmux pane\n'
printf '  first main-menu frame:  %d bytes (terminal set-up included)\n' "$frame"
if ((${#tracer[@]} > 0)); then
  printf '  write calls:            %d up to the first main-menu frame (terminal set-up included)\n' \
    "$frame_writes"
  printf '                          %d for the "End of Search" frame, from Enter on\n' "$search_writes"
else
  printf '  write calls:            not counted (no strace)\n'
fi
report_figure terminal_bytes "bytes written at the idle main menu" "$rate" "bytes a second" "<" "$target_bps" \
  "over $seconds s"
