#!/usr/bin/env bash
# What a terminal sends for each key, with the keypad in application mode and in numeric mode
# (ESC > after ESC [ ? 1 h ESC =, as the logbook leaves it): the source of the rows "run here" in
# tests/terminal_text/terminal_descriptions_test.cpp.
#   scripts/key-forms.sh x TERMINAL-COMMAND...   an X terminal on a private Xvfb, keys by X's names
#                                                through xdotool, e.g.: x xterm -e; x sakura -e;
#                                                x konsole --nofork -e; x urxvt -e; x st -e
#   scripts/key-forms.sh tmux                    tmux's own forms, keys by tmux's names (send-keys)
#   scripts/key-forms.sh screen                  screen run in such a tmux pane
#   scripts/key-forms.sh console                 the Linux console: Debian's kernel on an emulated
#                                                PC (VGA text, PS/2 keyboard, its built-in keymap),
#                                                keys by QEMU's names (sendkey)
# Prints one line a key: its name, then the bytes in application mode and in numeric mode.
# Needs xvfb and xdotool (the tests' packages), and the terminal itself; the console needs
# qemu-system-x86 and busybox-static, and fetches the kernel with apt-get download once, into
# ${XDG_CACHE_HOME:-~/.cache}/duvlog-key-forms.
set -euo pipefail

kind=${1:?usage: $0 x TERMINAL-COMMAND... | tmux | screen | console}
shift
work=$(mktemp -d)
started=()
stop_all() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_all EXIT

# The program in the terminal: puts the keypad in one mode and writes each byte it reads, in hex,
# a line each.
cat >"$work/record" <<'RECORD'
#!/usr/bin/env bash
export LC_ALL=C
stty raw -echo
printf '\033[?1h\033='
[ "$1" = numeric ] && printf '\033>'
echo ready >>"$2"
# One byte at a time by dd, as bash's own read would change the terminal's modes.
while byte=$(dd bs=1 count=1 2>/dev/null | od -An -tx1 | tr -d ' \n') && [ -n "$byte" ]; do
  echo "$byte" >>"$2"
done
RECORD
chmod +x "$work/record"

if [ "$kind" = x ]; then
  edit=(Insert Delete Home End Prior Next Up Down Left Right)
  keys=("${edit[@]}")
  for modifier in shift ctrl; do for k in "${edit[@]}"; do keys+=("$modifier+$k"); done; done
  keys+=(KP_Insert KP_Delete KP_Home KP_End KP_Prior KP_Next KP_Up KP_Down KP_Left KP_Right KP_Begin
         KP_Enter KP_Add KP_Subtract KP_Multiply KP_Divide shift+KP_Delete shift+KP_Insert ctrl+KP_End
         Num_Lock KP_0 KP_1 KP_5 KP_7 KP_9 KP_Decimal KP_Enter Num_Lock)
elif [ "$kind" = console ]; then
  edit=(insert delete home end pgup pgdn up down left right)
  keys=("${edit[@]}")
  for modifier in shift ctrl; do for k in "${edit[@]}"; do keys+=("$modifier-$k"); done; done
  # The keypad without NumLock (the console starts with it off), then with it.
  keys+=(kp_0 kp_decimal kp_7 kp_1 kp_9 kp_3 kp_8 kp_2 kp_4 kp_6 kp_5 kp_enter kp_add kp_subtract
         kp_multiply kp_divide shift-kp_decimal ctrl-kp_1
         num_lock kp_0 kp_1 kp_5 kp_7 kp_9 kp_decimal kp_enter num_lock)
else
  edit=(IC DC Home End PPage NPage Up Down Left Right)
  keys=("${edit[@]}")
  for modifier in S C; do for k in "${edit[@]}"; do keys+=("$modifier-$k"); done; done
  keys+=(KP0 KP1 KP2 KP3 KP4 KP5 KP6 KP7 KP8 KP9 KP. KP+ KP- KP* KP/ KPEnter BTab)
fi

# Presses every key in a terminal whose program records into $out; after each, what it sent.
press_all() {
  local press=$1 out=$2 n
  for _ in $(seq 100); do grep -q ready "$out" && break; sleep 0.1; done
  grep -q ready "$out" || { echo "the terminal did not start" >&2; return 1; }
  sleep 0.3
  for k in "${keys[@]}"; do
    n=$(wc -l <"$out")
    $press "$k"
    for _ in $(seq 20); do [ "$(wc -l <"$out")" -gt "$n" ] && break; sleep 0.05; done
    sleep 0.05
    printf '%s\t%s\n' "$k" "$(tail -n +$((n + 1)) "$out" | tr -d '\n')"
  done
}

run_mode() {
  local mode=$1 out="$work/$1"
  shift
  : >"$out"
  if [ "$kind" = x ]; then
    exec 5>"$work/display"
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    started+=("$xvfb")
    exec 5>&-
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
    "$@" "$work/record" "$mode" "$out" >"$work/terminal.log" 2>&1 &
    local terminal=$!
    started+=("$terminal")
    for _ in $(seq 100); do grep -q ready "$out" && break; sleep 0.1; done
    local window
    window=$(timeout 5 xdotool search --sync --onlyvisible --name . | tail -1)
    xdotool windowfocus --sync "$window"
    press_all "xdotool key" "$out"
    kill "$terminal" 2>/dev/null || true
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
  else
    local socket="key-forms-$$" command="$work/record $mode $out"
    [ "$kind" = screen ] && command="env SCREENDIR=$work/screen screen -q -c /dev/null $command"
    mkdir -p "$work/screen" && chmod 700 "$work/screen"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "$command"
    press_all "tmux -L $socket send-keys --" "$out"
    tmux -L "$socket" kill-server
  fi
}

# The console: one boot, its program on the first console recording to the serial line a read
# (one key's bytes) a line, and q switching the keypad to numeric mode.
run_console() {
  local cache=${XDG_CACHE_HOME:-$HOME/.cache}/duvlog-key-forms
  if ! ls "$cache"/kernel/boot/vmlinuz-* >/dev/null 2>&1; then
    rm -rf "$cache" && mkdir -p "$cache/debs"
    (cd "$cache/debs" && apt-get download linux-image-amd64 >/dev/null 2>&1)
    local image
    image=$(dpkg-deb -f "$cache"/debs/linux-image-amd64_*.deb Depends | grep -o 'linux-image-[^ ,]*' | head -1)
    (cd "$cache/debs" && apt-get download "$image" >/dev/null 2>&1)
    dpkg-deb -x "$cache"/debs/"$image"_*.deb "$cache/kernel" && rm -rf "$cache/debs"
  fi
  local initrd=$work/initrd out=$work/serial
  mkdir -p "$initrd"/{bin,dev,proc,sys}
  cp /bin/busybox "$initrd/bin/busybox"
  cat >"$initrd/init" <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
exec </dev/tty1 >/dev/tty1 2>&1
stty raw -echo
printf '\033[?1h\033='
echo ready >/dev/ttyS0
while chunk=$(dd bs=64 count=1 2>/dev/null | od -An -tx1 | tr -d ' \n') && [ -n "$chunk" ]; do
  if [ "$chunk" = 71 ]; then printf '\033>'; echo numeric >/dev/ttyS0; else echo "$chunk" >/dev/ttyS0; fi
done
INIT
  chmod +x "$initrd/init"
  (cd "$initrd" && find . | /bin/busybox cpio -o -H newc 2>/dev/null | gzip -1 >"$work/initrd.gz")
  local kernels=("$cache"/kernel/boot/vmlinuz-*)
  mkfifo "$work/monitor"
  : >"$out"
  qemu-system-x86_64 -accel tcg -m 256 -smp 1 -nodefaults -display none -vga std -no-reboot \
    -kernel "${kernels[0]}" -initrd "$work/initrd.gz" \
    -append "panic=-1 quiet" -serial "file:$out" -monitor stdio <"$work/monitor" >/dev/null 2>&1 &
  started+=($!)
  exec 3>"$work/monitor"
  for _ in $(seq 1200); do grep -q ready "$out" && break; sleep 0.1; done
  sendkey() { echo "sendkey $1" >&3; }
  press_all sendkey "$out" >"$work/application.keys"
  sendkey q
  for _ in $(seq 100); do grep -q numeric "$out" && break; sleep 0.1; done
  press_all sendkey "$out" >"$work/numeric.keys"
  exec 3>&-
}

if [ "$kind" = console ]; then
  run_console
else
  run_mode application "$@" >"$work/application.keys"
  run_mode numeric "$@" >"$work/numeric.keys"
fi
paste "$work/application.keys" "$work/numeric.keys" | awk -F'\t' 'tolower($1) != "num_lock" { printf "%-16s %-16s %s\n", $1, $2, $4 }'
