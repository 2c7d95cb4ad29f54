# Pieces the benchmark scripts share, sourced by them: logs made in bash, and the real program in a
# detached 80x25 tmux session on a private socket, driven by keys and read back by its screen.

# A record.dat of $2 records at $1, 45 bytes each, no newlines. A thousand varied records made
# once, then repeated.
make_log() {
  local path=$1 records=$2 block='' i
  : >"$path"
  ((records == 0)) && return 0
  for ((i = 1; i <= 1000; i++)); do
    block+=$(printf '%-10s%-5s%s%s%-7s%-4s%s' "K$((i % 10))X$((i % 997))" "FN$((10 + i % 90))" \
      12-22-2026 10:07:16 "$((7 + i % 21)).074" "$( ((i % 2)) && echo FT8 || echo SSB)" \
      "$( ((i % 3)) && echo Y || echo N)")
  done
  local whole=$((records / 1000)) rest=$((records % 1000))
  {
    for ((i = 0; i < whole; i++)); do printf '%s' "$block"; done
    printf '%s' "${block:0:rest*45}"
  } >"$path"
}

# tmux on the session's own socket, never the user's server. TMUX unset so that a benchmark run
# from inside tmux does not talk to that server.
bench_tmux() { env -u TMUX -u TMUX_PANE tmux -S "$BENCH_SOCKET" "$@"; }

# Starts `command` (one shell word list, run by sh in `dir`) in a detached 80x25 session. The
# session's environment is fixed here: a UTF-8 locale, xterm-256color, no sound device, so a
# tone rings the terminal's bell instead of the machine's speakers, and an empty home and settings
# folder, so no radio of the user's is set up.
start_session() {
  local dir=$1 command=$2
  printf '# no sound device\n' >"$dir/no-sound.conf"
  mkdir -p "$dir/home" "$dir/config"
  printf 'set -g status off\nset -g default-shell /bin/sh\nset -g history-limit 0\n' >"$dir/tmux.conf"
  bench_tmux -f "$dir/tmux.conf" new-session -d -s bench -x 80 -y 25 \
    "cd '$dir' && exec env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color \
ALSA_CONFIG_PATH='$dir/no-sound.conf' HOME='$dir/home' XDG_CONFIG_HOME='$dir/config' sh -c '$command'"
}

stop_session() { bench_tmux kill-server 2>/dev/null || true; }

# A scratch folder for one script's run in $work, named after $1, holding the tmux socket; the
# session and the folder go when the script ends, however it ends.
make_workdir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/duvlog-$1-XXXXXX")
  BENCH_SOCKET=$work/tmux.sock
  trap 'stop_session; rm -rf "$work"' EXIT
}

screen_text() { bench_tmux capture-pane -p -t bench 2>/dev/null; }

# Waits up to $2 seconds (default 20) for the text $1 on the screen; fails with the screen shown.
wait_for_text() {
  local text=$1 limit=${2:-20} tries
  for ((tries = 0; tries < limit * 20; tries++)); do
    screen_text | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  echo "timed out waiting for \"$text\"; the screen:" >&2
  screen_text >&2
  return 1
}

# Waits up to $2 seconds for the file $1 to exist.
wait_for_file() {
  local path=$1 limit=${2:-20} tries
  for ((tries = 0; tries < limit * 20; tries++)); do
    [[ -e $path ]] && return 0
    sleep 0.05
  done
  echo "timed out waiting for $path" >&2
  return 1
}

send_keys() { bench_tmux send-keys -t bench "$@"; }
