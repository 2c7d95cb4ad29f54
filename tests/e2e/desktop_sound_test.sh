#!/usr/bin/env bash
# Plays the logbook's tones through a desktop sound server and measures what reaches it. A test of
# `make test` (ctest's DesktopSound.TonesReachASoundServerWhole), or on its own:
#
#   tests/e2e/desktop_sound_test.sh [path/to/duvlog]     # default: build/duvlog
#
# Starts a PulseAudio server of its own (private runtime directory and socket, one null sink, no
# real sound device touched), points ALSA's default device at it through the pulse ALSA plugin for
# the logbook alone, and records the null sink's monitor while the real binary runs in a detached
# tmux pane on a private socket. At the main menu a wrong key ("9") must give the 500 Hz blip of one
# tick; a callsign search that finds a contact must give the 700 Hz then 1200 Hz chirp, one tick
# each and back to back. sox measures frequency, length and level of each tone; the script fails
# unless every tone is within 2% of its frequency and 10 ms of its length, the chirp's two tones
# meet without a gap, no tone has a dropout inside it or starts or ends at full level (a click), and
# no bell rang.
#
# SINK_RATE and SINK_CHANNELS set the null sink's format (default 44100 Hz stereo, the server's own
# default, so the stream is resampled and spread over two channels as on most desktops; 48000 and 1
# give the logbook's own format, passed through untouched). KEEP=1 keeps the recording and prints
# where it is. The Debian packages it needs come with scripts/setup.sh.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BINARY=$(realpath -m "${1:-$ROOT/build/duvlog}")
SINK_RATE=${SINK_RATE:-44100}
SINK_CHANNELS=${SINK_CHANNELS:-2}
TICK_MS=$(awk 'BEGIN { printf "%.3f", 1000 / 18.2 }')

fail() {
  echo "desktop-sound: $*" >&2
  exit 1
}

[[ -x $BINARY ]] || fail "no logbook at $BINARY (run 'make build' first, or name the binary)"

# --- what it needs -----------------------------------------------------------------------------
pulse_plugin() {
  compgen -G '/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so' >/dev/null
}
missing=()
command -v pulseaudio >/dev/null || missing+=(pulseaudio)
command -v parec >/dev/null && command -v pactl >/dev/null || missing+=(pulseaudio-utils)
pulse_plugin || missing+=(libasound2-plugins)
command -v sox >/dev/null || missing+=(sox)
command -v tmux >/dev/null || missing+=(tmux)
((${#missing[@]} == 0)) || fail "missing packages (scripts/setup.sh installs them): ${missing[*]}"

# --- a private directory, cleaned however the script ends ---------------------------------------
WORK=$(mktemp -d "${TMPDIR:-/tmp}/duv-desktop-sound.XXXXXX")
PA_PID=
REC_PID=
TMUX_SOCKET=$WORK/tmux.sock
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  local status=$?
  tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true
  if [[ -n $REC_PID ]]; then kill "$REC_PID" 2>/dev/null || true; fi
  if [[ -n $PA_PID ]]; then
    kill "$PA_PID" 2>/dev/null || true
    wait "$PA_PID" 2>/dev/null || true
  fi
  if [[ ${KEEP:-0} == 1 ]]; then
    echo "kept: $WORK"
  else
    rm -rf "$WORK"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$WORK"/{run,home,state,config,log}
chmod 700 "$WORK/run"
SOCKET=$WORK/run/native
SERVER=unix:$SOCKET

# --- the sound server ----------------------------------------------------------------------------
cat >"$WORK/server.pa" <<EOF
load-module module-native-protocol-unix socket=$SOCKET auth-anonymous=1
load-module module-null-sink sink_name=duvlog_check rate=$SINK_RATE channels=$SINK_CHANNELS
set-default-sink duvlog_check
EOF
# -n: none of the machine's own server configuration; autospawn off so no other server starts.
echo "autospawn = no" >"$WORK/config/client.conf"
export PULSE_CLIENTCONFIG=$WORK/config/client.conf PULSE_SERVER=$SERVER
env -u DBUS_SESSION_BUS_ADDRESS HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" PULSE_RUNTIME_PATH="$WORK/run" \
  PULSE_STATE_PATH="$WORK/state" PULSE_CONFIG_PATH="$WORK/config" \
  pulseaudio -n -F "$WORK/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
  --log-target=file:"$WORK/pulseaudio.log" </dev/null >/dev/null 2>&1 &
PA_PID=$!
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$PA_PID" 2>/dev/null || break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(tail -5 "$WORK/pulseaudio.log" 2>/dev/null)"
echo "sound server: $(pactl info | sed -n 's/^Server Version: /pulseaudio /p'), sink: $(pactl list short sinks | cut -f2,4)"

# ALSA, for the logbook alone: its default device is the pulse plugin on this server's null sink.
cat >"$WORK/asoundrc" <<EOF
pcm.!default { type pulse server "$SERVER" device "duvlog_check" }
ctl.!default { type pulse server "$SERVER" }
EOF

# --- the logbook in tmux, recorded -----------------------------------------------------------------
# One contact, so that the callsign search finds it.
printf '%-10s%-5s%s%s%-7s%-4s%s' W1AW FN31 03-05-1994 09:05:07 14.070 CW Y >"$WORK/log/record.dat"

RAW=$WORK/monitor.raw
parec -d duvlog_check.monitor --raw --format=s16le --rate="$SINK_RATE" --channels=1 --latency-msec=20 \
  >"$RAW" 2>"$WORK/parec.log" &
REC_PID=$!
# The monitor delivers nothing for the first second or so; the logbook starts once a quarter of a
# second has been recorded, so that no tone falls before the recording.
for _ in $(seq 100); do
  (($(stat -c %s "$RAW") >= SINK_RATE / 2)) && break
  kill -0 "$REC_PID" 2>/dev/null || break
  sleep 0.1
done
(($(stat -c %s "$RAW") >= SINK_RATE / 2)) || fail "parec records nothing: $(cat "$WORK/parec.log")"

cat >"$WORK/tmux.conf" <<EOF
set -g status off
set -g monitor-bell on
set -g bell-action any
set-hook -g alert-bell "run-shell \"echo >> $WORK/bells\""
set -g default-shell /bin/sh
set -g default-size 80x25
EOF
: >"$WORK/bells"
# Outside any SSH session, or the logbook rings the terminal's bell instead of using the device; with
# a scratch home, so that no settings file of whoever runs it is read.
program="cd '$WORK/log' && env -u SSH_CONNECTION -u SSH_CLIENT -u SSH_TTY HOME='$WORK/home' \
XDG_CONFIG_HOME='$WORK/home/.config' TERM=xterm-256color LANG=C.UTF-8 \
LC_ALL=C.UTF-8 ALSA_CONFIG_PATH='$WORK/asoundrc' PULSE_SERVER='$SERVER' '$BINARY' 2>'$WORK/stderr'; \
echo \$? >'$WORK/status.tmp' && mv '$WORK/status.tmp' '$WORK/status'; sleep 60"
env -u TMUX -u SSH_CONNECTION -u SSH_CLIENT -u SSH_TTY \
  tmux -S "$TMUX_SOCKET" -f "$WORK/tmux.conf" new-session -d -s duv -x 80 -y 25 "$program"

screen_text() { tmux -S "$TMUX_SOCKET" capture-pane -p -t duv 2>/dev/null || true; }
wait_for() {
  for _ in $(seq 500); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.02
  done
  screen_text >&2
  fail "waited 10 s for \"$1\""
}
keys() { tmux -S "$TMUX_SOCKET" send-keys -t duv "$@"; }

wait_for "CHOOSE YOUR OPTIONS"
sleep 0.5
keys -l 9                                   # not on the menu: the blip
sleep 1
keys -l 2
wait_for "ENTER CALLSIGN TO BE FOUND"
keys -l W1AW
keys Enter                                  # found: the chirp, then the card
wait_for "Press any key to continue..."
sleep 0.5
keys -l " "
wait_for "Find More (Y/N)?"
keys -l n
keys Enter
wait_for "CHOOSE YOUR OPTIONS"
keys -l 5                                   # quit: the closing notice, then the end
for _ in $(seq 600); do
  [[ -f $WORK/status ]] && break
  sleep 0.02
done
[[ -f $WORK/status ]] || fail "the logbook did not end"
status=$(cat "$WORK/status")
sleep 0.3
kill "$REC_PID" 2>/dev/null || true
wait "$REC_PID" 2>/dev/null || true
REC_PID=


# --- the measurements -----------------------------------------------------------------------------
WAV=$WORK/monitor.wav
sox -t raw -r "$SINK_RATE" -e signed -b 16 -c 1 "$RAW" "$WAV"
bells=$(grep -c '' "$WORK/bells" || true)
echo "logbook: exit status $status, bells $bells; recorded $(soxi -d "$WAV") at $SINK_RATE Hz"
if [[ -s $WORK/stderr ]]; then echo "logbook stderr: $(head -c 300 "$WORK/stderr")"; fi

# The stretches of sound: samples at -50 dBFS or above, parted by 20 ms or more below it.
sox "$WAV" -t dat - | awk -v rate="$SINK_RATE" '
  /^;/ { next }
  { n++; a = $2 < 0 ? -$2 : $2
    if (a >= 0.00316) {
      if (!on || n - last > rate * 0.020) { if (on) print first, last; first = n; on = 1 }
      last = n
    }
  }
  END { if (on) print first, last }' >"$WORK/segments"

result=0
# name, measured, expected, tolerance, unit
check() {
  local verdict
  verdict=$(awk -v m="$2" -v e="$3" -v t="$4" 'BEGIN { d = m - e; if (d < 0) d = -d; print (d <= t) ? "ok" : "FAIL" }')
  printf '  %-34s %9.2f %-4s (%s +- %s)  %s\n' "$1" "$2" "$5" "$3" "$4" "$verdict"
  [[ $verdict == ok ]] || result=1
}
show() { printf '  %-34s %9s %s\n' "$1" "$2" "$3"; }
db() { awk -v x="$1" 'BEGIN { if (x > 0) printf "%.2f", 20 * log(x) / log(10); else printf "-inf" }'; }

# One tone of the recording, its samples first..last (counted from 1), measured:
#  - frequency from its zero crossings, each placed between two samples by interpolation, over the
#    tone less 5 ms at either end; and sox's own spectrum peak (stat -freq) as a second reading;
#  - length from its first to its last sample at -50 dBFS or above (the 4 ms ramps reach it within
#    a quarter of a millisecond);
#  - level (RMS and peak) by sox stat over the tone less 8 ms at either end;
#  - gaps: the longest run of samples below -46 dBFS inside the tone, 5 ms from either end. A
#    square wave crosses zero within a sample or two, so a longer run is a dropout;
#  - clicks: how long the tone takes from -50 dBFS to half its peak, and back at its end. The 4 ms
#    ramps take about 1.6 ms; a tone switched on or off at full level takes a sample or two.
measure_tone() { # name frequency first last
  local name=$1 freq=$2 first=$3 last=$4 piece=$WORK/$1.wav
  sox "$WAV" "$piece" trim "$((first - 1))s" "$((last - first + 1))s"
  local figures zc_freq gap edge_in edge_out peak_bin rms peak
  figures=$(sox "$piece" -t dat - | awk -v rate="$SINK_RATE" '
    /^;/ { next }
    { s[++n] = $2 }
    END {
      edge = int(rate * 0.005)
      for (i = edge; i <= n - edge; i++) {
        a = s[i] < 0 ? -s[i] : s[i]; if (a > top) top = a
        if (a < 0.005) { run++; if (run > longest) longest = run } else run = 0
        if (i > edge && (s[i - 1] < 0) != (s[i] < 0)) {
          t = i - 1 + s[i - 1] / (s[i - 1] - s[i]); crossings++
          if (crossings == 1) t_first = t; t_last = t
        }
      }
      for (rise = 1; rise < n; rise++) if ((s[rise] < 0 ? -s[rise] : s[rise]) >= top / 2) break
      for (fall = n; fall > 1; fall--) if ((s[fall] < 0 ? -s[fall] : s[fall]) >= top / 2) break
      printf "%.3f %.3f %.3f %.3f\n", (crossings - 1) / 2 / ((t_last - t_first) / rate), longest * 1000 / rate,
        (rise - 1) * 1000 / rate, (n - fall) * 1000 / rate
    }')
  read -r zc_freq gap edge_in edge_out <<<"$figures"
  peak_bin=$(sox "$piece" -n trim 0.005 -0.005 stat -freq 2>&1 |
    awk 'NF == 2 && $1 ~ /^[0-9.]+$/ && $1 > 100 { if ($2 > best) { best = $2; f = $1 } } END { printf "%.1f", f }')
  rms=$(sox "$piece" -n trim 0.008 -0.008 stat 2>&1 | sed -n 's/^RMS *amplitude: *//p')
  peak=$(sox "$piece" -n trim 0.008 -0.008 stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
  echo "$name (samples $first to $last):"
  check "frequency, zero crossings" "$zc_freq" "$freq" "$(awk -v f="$freq" 'BEGIN { print f * 0.02 }')" Hz
  show "frequency, spectrum peak" "$peak_bin" "Hz (sox stat -freq, to its bin)"
  check "length" "$(awk -v a="$first" -v b="$last" -v r="$SINK_RATE" 'BEGIN { print (b - a + 1) * 1000 / r }')" \
    "$TICK_MS" 10 ms
  show "level" "$(db "$rms")" "dBFS RMS, peak $(db "$peak") dBFS"
  check "longest dropout inside" "$gap" 0 0.25 ms
  show "rise to half its peak" "$edge_in" "ms, fall from half its peak $edge_out ms"
  if awk -v a="$edge_in" -v b="$edge_out" 'BEGIN { exit !(a < 0.5 || b < 0.5) }'; then
    echo "  a click: the tone starts or ends at full level"
    result=1
  fi
}

mapfile -t segments <"$WORK/segments"
echo "stretches of sound: ${#segments[@]} (samples ${segments[*]})"
if ((${#segments[@]} != 2)); then
  echo "expected two stretches of sound, the blip and the chirp"
  result=1
else
  read -r b_first b_last <<<"${segments[0]}"
  read -r c_first c_last <<<"${segments[1]}"
  measure_tone blip 500 "$b_first" "$b_last"
  # The chirp's tones meet where the first has ramped down and the second not yet up: the longest
  # quiet run inside the chirp, away from its ends. Its middle is the turn; its length is the gap
  # the ear could hear (the two ramps alone leave about half a millisecond).
  read -r turn quiet_ms < <(sox "$WAV" -t dat - trim "$((c_first - 1))s" "$((c_last - c_first + 1))s" |
    awk -v rate="$SINK_RATE" -v base="$c_first" '
      /^;/ { next }
      { s[++n] = $2 < 0 ? -$2 : $2 }
      END {
        edge = int(rate * 0.010)
        for (i = edge; i <= n - edge; i++) {
          if (s[i] < 0.005) { if (!run) from = i; run++; if (run > longest) { longest = run; at = from } } else run = 0
        }
        printf "%d %.3f\n", base + at - 1 + int(longest / 2), longest * 1000 / rate
      }')
  echo "chirp (samples $c_first to $c_last), turning at sample $turn:"
  check "both tones" "$(awk -v a="$c_first" -v b="$c_last" -v r="$SINK_RATE" 'BEGIN { print (b - a + 1) * 1000 / r }')" \
    "$(awk -v t="$TICK_MS" 'BEGIN { print 2 * t }')" 10 ms
  check "quiet between the tones" "$quiet_ms" 0.5 1 ms
  measure_tone chirp-700 700 "$c_first" "$turn"
  measure_tone chirp-1200 1200 "$((turn + 1))" "$c_last"
fi
if [[ $status != 0 ]]; then
  echo "the logbook ended with status $status"
  result=1
fi
if [[ $bells != 0 ]]; then
  echo "the terminal bell rang $bells times: the logbook did not use the sound device"
  result=1
fi
if ((result)); then
  echo "desktop-sound: FAILED"
else
  echo "desktop-sound: the tones reach the sound server whole, at their pitch and length"
fi
exit "$result"
