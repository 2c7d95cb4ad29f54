#!/usr/bin/env bash
# Processor time the real program takes while the operator does nothing, at the idle main menu. The
# share is the program's own user and system time over the wall time, from /proc/PID/stat.
# Target: under 20% of one core. A keyboard at the end of its input (an empty file, which answers
# every read at once) ends the program as a hang-up does: the time from its start to its end is
# shown (target: under 1 s). Beside it, how often the program wakes at the idle menu: the
# times its threads gave up the processor of their own accord (voluntary context switches, all
# threads, from /proc/PID/task/*/status) a second; the target is about one, when the clock turns
# (at most 1.5).
#
# Usage: bench/idle_cpu.sh PATH-TO-DUVLOG [IDLE-SECONDS]
set -euo pipefail

binary=$(realpath "${1:?usage: idle_cpu.sh PATH-TO-DUVLOG [IDLE-SECONDS]}")
idle_seconds=${2:-10}
target_percent=20
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=bench/tmux_kit.sh
source "$here/tmux_kit.sh"
# shellcheck source=bench/verdict.sh
source "$here/verdict.sh"

make_workdir idle

# utime + stime of a process, in clock ticks (fields 14 and 15, counted after the command's name).
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
now() { date +%s.%N; }

# Voluntary context switches of all of process $1's threads so far.
wakeups() { cat "/proc/$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }

# The share of one core, in per cent, that process $1 takes over $idle_seconds, and its wake-ups a
# second.
idle_share() {
  local pid=$1 start ticks_before ticks_after seconds woke_before woke_after
  start=$(now)
  ticks_before=$(cpu_ticks "$pid")
  woke_before=$(wakeups "$pid")
  sleep "$idle_seconds"
  ticks_after=$(cpu_ticks "$pid")
  woke_after=$(wakeups "$pid")
  seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
  awk -v t=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    -v w=$((woke_after - woke_before)) 'BEGIN { printf "%.2f %.1f", 100 * t / hz / s, w / s }'
}

# The program's pid: the session's shell becomes it by exec.
run_idle() {
  local command=$1
  start_session "$work" "$command"
  wait_for_text "RECORD'S"
  local pid
  pid=$(bench_tmux display-message -p -t bench '#{pane_pid}')
  sleep 0.5
  idle_share "$pid"
  stop_session
}

# From the start of a program whose keyboard is an empty file to its end, in seconds: the session
# goes with it.
ended_after() {
  local started
  started=$(now)
  start_session "$work" "exec $binary </dev/null"
  while bench_tmux has-session -t bench 2>/dev/null; do sleep 0.02; done
  awk -v a="$started" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'
}

menu_run=$(run_idle "exec $binary")
menu=${menu_run% *} menu_wakeups=${menu_run#* }
eof=$(ended_after)
report_figure idle_cpu "processor time at the idle main menu" "$menu" "% of a core" "<" "$target_percent" \
  "over $idle_seconds s"
report_figure idle_cpu "wake-ups at the idle main menu" "$menu_wakeups" "a second" "<=" 1.5 "over $idle_seconds s"
report_figure idle_cpu "keyboard at end of input: start to end" "$eof" "s" "<" 1 "the program ends as on a hang-up"
