#!/usr/bin/env bash
# One log shared over NFSv4 by two machines. A private NFS server (nfs-ganesha, VFS backend, NFSv4
# only) serves a scratch folder on a loopback port; two virtual machines (QEMU, software emulation)
# boot Debian's kernel with a small initramfs (busybox, the NFS client modules, the test writer),
# mount the folder through QEMU's user network (the host is 10.0.2.2 there) and run the commands the
# test puts in a 9p folder. Across the two machines:
#   - the race table: writers on both machines started together, each row four times; every record
#     written is in the log exactly once and whole, every mark a confirm planned is set or had changed;
#   - the negative control: writers at a remembered count lose records in the same race;
#   - a writer killed holding the tail lock on one machine: the waiter on the other is told who
#     holds it and goes on at once.
# A piece that cannot run here (a program missing, no kernel to fetch) fails the test by name.
# usage: nfs_shared_log_test.sh WRITER CACHE_DIR   (CACHE_DIR keeps the kernel between runs)
set -uo pipefail

writer=$1
cache=$2
started=$(date +%s)

# Seconds since a `date +%s.%N` reading, to a tenth.
since() { awk -v from="$1" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f", now - from }'; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in ganesha.nfsd qemu-system-x86_64 apt-get dpkg-deb gzip ldd ss strings; do
  command -v "$tool" >/dev/null || fail "missing $tool (bash scripts/setup.sh test installs it)"
done
busybox=/bin/busybox
[ -x "$busybox" ] && file -L "$busybox" 2>/dev/null | grep -q "statically linked" ||
  fail "missing a static busybox (the busybox-static package)"
vfs=/usr/lib/x86_64-linux-gnu/ganesha/libfsalvfs.so
[ -e "$vfs" ] || fail "missing nfs-ganesha's VFS backend $vfs (the nfs-ganesha-vfs package)"

# The guests' kernel: Debian's, fetched with apt-get once and kept in the cache folder.
mkdir -p "$cache"
kernel_root=$cache/kernel
if ! ls "$kernel_root"/boot/vmlinuz-* >/dev/null 2>&1; then
  rm -rf "$cache/debs" "$kernel_root"
  mkdir -p "$cache/debs"
  (cd "$cache/debs" && apt-get download linux-image-amd64 >/dev/null 2>&1) ||
    fail "no kernel to fetch: apt-get download linux-image-amd64 failed"
  image=$(dpkg-deb -f "$cache"/debs/linux-image-amd64_*.deb Depends | grep -o 'linux-image-[^ ,]*' | head -1)
  [ -n "$image" ] || fail "linux-image-amd64 names no kernel package"
  (cd "$cache/debs" && apt-get download "$image" >/dev/null 2>&1) || fail "no kernel to fetch: apt-get download $image failed"
  dpkg-deb -x "$cache"/debs/"$image"_*.deb "$kernel_root" || fail "cannot unpack $image"
  rm -rf "$cache/debs"
fi
vmlinuz=$(ls "$kernel_root"/boot/vmlinuz-* | head -1)
modules=$(ls -d "$kernel_root"/lib/modules/* | head -1)

work=$(mktemp -d "${TMPDIR:-/tmp}/duvlog-nfs.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  if [ -n "${KEEP_NFS_TEST:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The initramfs: busybox, the modules with everything they need, in the order to load them, and the
# writer with its shared libraries.
initrd=$work/initrd
mkdir -p "$initrd"/{bin,mod,proc,sys,dev,ctl,log,tmp}
cp "$busybox" "$initrd/bin/busybox"
module_path() { find "$modules/kernel" -name "$1.ko" -print -quit; }
declare -A loaded=()
order=()
add_module() {
  local name=${1//-/_} path deps dep
  [ -n "${loaded[$name]:-}" ] && return
  loaded[$name]=1
  path=$(module_path "$name")
  if [ -z "$path" ]; then
    grep -q "/$name.ko" "$modules/modules.builtin" && return
    fail "the kernel has no module $name"
  fi
  deps=$(strings "$path" | sed -n 's/^depends=//p' | head -1)
  for dep in ${deps//,/ }; do add_module "$dep"; done
  cp "$path" "$initrd/mod/"
  order+=("$name")
}
for m in virtio_pci virtio_net 9pnet_virtio 9p nfsv4; do add_module "$m"; done
printf '%s\n' "${order[@]}" >"$initrd/modules"
cp "$writer" "$initrd/bin/nfs_log_writer"
for lib in $(ldd "$writer" | grep -o '/[^ ]*'); do
  mkdir -p "$initrd$(dirname "$lib")"
  cp -L "$lib" "$initrd$lib"
done
cat >"$initrd/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
name=$(sed -n 's/.*guest=\([a-z0-9]*\).*/\1/p' /proc/cmdline)
port=$(sed -n 's/.*nfsport=\([0-9]*\).*/\1/p' /proc/cmdline)
hostname "$name"
for m in $(cat /modules); do
  if [ "$m" = nfs ]; then insmod /mod/$m.ko nfs4_unique_id="$name"; else insmod /mod/$m.ko; fi
done
mount -t 9p -o trans=virtio,version=9p2000.L,cache=none ctl /ctl
out=/ctl/$name
ip link set lo up
ip link set eth0 up
ip addr add 10.0.2.15/24 dev eth0
ip route add default via 10.0.2.2
if mount -t nfs4 -o vers=4.1,proto=tcp,port=$port,addr=10.0.2.2,clientaddr=10.0.2.15 10.0.2.2:/share /log \
    >$out/mount.out 2>&1 && grep " /log nfs4 " /proc/mounts >>$out/mount.out; then
  echo up >$out/ready
else
  echo failed >$out/ready
fi
n=1
while :; do
  if [ -f $out/cmd.$n ]; then
    sh $out/cmd.$n >$out/out.$n 2>&1
    echo $? >$out/rc.tmp
    mv $out/rc.tmp $out/rc.$n
    n=$((n + 1))
  else
    usleep 20000
  fi
done
EOF
chmod +x "$initrd/init"
(cd "$initrd" && find . | "$busybox" cpio -o -H newc 2>/dev/null | gzip -1 >"$work/initrd.gz") || fail "cannot pack the initramfs"

# The NFS server: NFSv4 only, on a free loopback port, no grace period, nothing registered elsewhere.
port=
for try in $(seq 20); do
  candidate=$((20000 + RANDOM % 30000))
  ss -ltn "sport = :$candidate" | grep -q LISTEN || { port=$candidate; break; }
done
[ -n "$port" ] || fail "no free loopback port"
mkdir -p "$work/share" "$work/recovery" "$work/ctl/g1" "$work/ctl/g2"
cat >"$work/ganesha.conf" <<EOF
NFS_CORE_PARAM {
  NFS_Port = $port;
  Bind_addr = 127.0.0.1;
  Protocols = 4;
  Enable_NLM = false;
  Enable_RQUOTA = false;
  Enable_UDP = false;
  Plugins_Dir = "$(dirname "$vfs")";
}
NFSV4 { Graceless = true; RecoveryBackend = fs; RecoveryRoot = "$work/recovery"; }
NFS_KRB5 { Active_krb5 = false; }
EXPORT {
  Export_Id = 1; Path = "$work/share"; Pseudo = "/share"; Protocols = 4; Transports = TCP;
  Access_Type = RW; Squash = No_Root_Squash; SecType = sys; FSAL { Name = VFS; }
}
LOG { Default_Log_Level = EVENT; }
EOF
ganesha.nfsd -F -L "$work/ganesha.log" -f "$work/ganesha.conf" -p "$work/ganesha.pid" &
pids+=($!)
for _ in $(seq 100); do
  ss -ltn "sport = :$port" | grep -q LISTEN && break
  sleep 0.1
done
ss -ltn "sport = :$port" | grep -q LISTEN || { tail -20 "$work/ganesha.log" >&2; fail "the NFS server did not start"; }
if ss -ltnup | grep ganesha | grep -vE "127\.0\.0\.1\]?:$port[[:space:]]" | grep -q .; then
  ss -ltnup | grep ganesha >&2
  fail "the NFS server listens beyond its loopback port"
fi

# The two guests: no display, the console to a file, the user network (nothing listens on the host).
boot_start=$(date +%s.%N)
for g in g1 g2; do
  qemu-system-x86_64 -accel tcg -m 384 -smp 1 -nodefaults -display none -no-reboot \
    -kernel "$vmlinuz" -initrd "$work/initrd.gz" \
    -append "console=ttyS0 panic=-1 quiet guest=$g nfsport=$port" \
    -serial "file:$work/$g.console" \
    -netdev user,id=net0 -device virtio-net-pci,netdev=net0 \
    -virtfs "local,path=$work/ctl,mount_tag=ctl,security_model=none" &
  pids+=($!)
done
for g in g1 g2; do
  for _ in $(seq 1200); do [ -f "$work/ctl/$g/ready" ] && break; sleep 0.1; done
  [ -f "$work/ctl/$g/ready" ] || { tail -30 "$work/$g.console" >&2; fail "guest $g did not boot within 120 s"; }
  grep -q up "$work/ctl/$g/ready" || { cat "$work/ctl/$g/mount.out" >&2; fail "guest $g could not mount the NFS folder"; }
done
boot=$(since "$boot_start")
if ss -ltnup | grep -E 'qemu|ganesha' | grep -vE "127\.0\.0\.1\]?:$port[[:space:]]" | grep -q .; then
  ss -ltnup | grep -E 'qemu|ganesha' >&2
  fail "something of the test listens beyond the NFS server's loopback port"
fi
echo "both guests up, the folder mounted, in ${boot} s"

declare -A next=([g1]=1 [g2]=1)
# send GUEST SCRIPT: hands the guest a command; prints its number.
send() {
  local g=$1 n=${next[$1]}
  printf '%s\n' "$2" >"$work/ctl/$g/cmd.tmp"
  mv "$work/ctl/$g/cmd.tmp" "$work/ctl/$g/cmd.$n"
  next[$g]=$((n + 1))
  sent=$n
}
# finish GUEST N [SECONDS]: waits for command N; its status, and its output on stdout.
finish() {
  local g=$1 n=$2 limit=${3:-120}
  for _ in $(seq $((limit * 20))); do [ -f "$work/ctl/$g/rc.$n" ] && break; sleep 0.05; done
  [ -f "$work/ctl/$g/rc.$n" ] || fail "guest $g: command $n did not end within $limit s: $(cat "$work/ctl/$g/cmd.$n")"
  cat "$work/ctl/$g/out.$n"
  return "$(cat "$work/ctl/$g/rc.$n")"
}

each=50
# race ROW LOG "G1 WRITERS" "G2 WRITERS": each writer is how:tag; all start at once on a go file.
race() {
  local row=$1 log=$2 g w how tag script n1 n2
  for g in g1 g2; do
    local list
    if [ $g = g1 ]; then list=$3; else list=$4; fi
    script="while [ ! -f /ctl/go.$row ]; do usleep 5000; done"
    for w in $list; do
      how=${w%%:*} tag=${w#*:}
      script+=$'\n'"nfs_log_writer $how /log/$log $tag $each & p$tag=\$!"
    done
    script+=$'\n'"rc=0"
    for w in $list; do script+=$'\n'"wait \$p${w#*:} || rc=\$?"; done
    script+=$'\n'"exit \$rc"
    send $g "$script"
    if [ $g = g1 ]; then n1=$sent; else n2=$sent; fi
  done
  sleep 0.3
  touch "$work/ctl/go.$row"
  finish g1 "$n1" >/dev/null || fail "row $row: a writer on g1 failed ($(cat "$work/ctl/g1/rc.$n1"))"
  finish g2 "$n2" >"$work/row$row.out" || fail "row $row: a writer on g2 failed ($(cat "$work/ctl/g2/rc.$n2"))"
}
# tally LOG TAGS: what the log holds against the records those tags wrote.
tally() { "$writer" tally "$work/share/$1" "$2" "$each"; }

failures=0
raced=0
rows=("two logbooks|logbook:A|logbook:B"
      "a logbook and an import|logbook:A|import:B"
      "a logbook and confirm|logbook:A|confirm:S"
      "four mixed writers|logbook:A import:C|logbook:B listener:D")
row=0
for entry in "${rows[@]}"; do
  IFS='|' read -r title one two <<<"$entry"
  tags=$(echo "$one $two" | grep -o ':[A-Z]' | tr -d ':\n')
  for repeat in 1 2 3 4; do
    row=$((row + 1))
    t0=$(date +%s.%N)
    # confirm marks the records S1000... that are in the log before the race.
    [[ $two == confirm:* ]] && "$writer" logbook "$work/share/row$row.dat" S $each
    race $row "row$row.dat" "$one" "$two"
    marks=0 changed=0 planned=0
    [[ $two == confirm:* ]] && planned=$each && read -r _ marks _ changed <"$work/row$row.out"
    result=$(tally "row$row.dat" "$tags")
    echo "$title, run $repeat: $result $(cat "$work/row$row.out")($(since "$t0") s)"
    raced=$((raced + ${#tags} * each))
    case $result in
      *"missing 0 repeated 0 foreign 0 stray 0 marked $marks") [ $((marks + changed)) -eq $planned ] || failures=$((failures + 1)) ;;
      *) failures=$((failures + 1)) ;;
    esac
  done
done
[ $failures -eq 0 ] || fail "$failures race rows lost, repeated or tore records"

# The negative control: the same race at a remembered count loses records, so the race is real.
# Longer runs, so that a guest slow to see the go file still starts while the other writes.
each=200
row=$((row + 1))
race $row control.dat "remembered:A" "remembered:B"
result=$(tally control.dat AB)
echo "the negative control, writers at a remembered count: $result"
case $result in
  *"missing 0 "*) fail "writers at a remembered count lost nothing: the guests did not race" ;;
esac

# A writer killed holding the tail on g1: the waiter on g2 is told who holds it, and goes on.
send g1 "nfs_log_writer hold-tail /log/kill.dat /ctl/g1/held >/dev/null 2>&1 & echo \$! >/ctl/g1/holder.pid"
finish g1 $sent >/dev/null || fail "g1 could not start the tail's holder"
for _ in $(seq 400); do [ -f "$work/ctl/g1/held" ] && break; sleep 0.05; done
[ -f "$work/ctl/g1/held" ] || fail "g1's holder never took the tail"
send g2 "nfs_log_writer wait-append /log/kill.dat K >/ctl/g2/wait.out 2>&1; echo \$? >/ctl/g2/wait.rc"
waiter=$sent
for _ in $(seq 400); do grep -q waiting "$work/ctl/g2/wait.out" 2>/dev/null && break; sleep 0.05; done
grep -q "waiting for an import" "$work/ctl/g2/wait.out" 2>/dev/null ||
  fail "g2's waiter was not told that an import holds the tail: $(cat "$work/ctl/g2/wait.out" 2>/dev/null)"
[ -f "$work/ctl/g2/wait.rc" ] && fail "g2's waiter went on while the tail was held"
killed=$(date +%s.%N)
send g1 'kill -9 $(cat /ctl/g1/holder.pid)'
finish g1 $sent >/dev/null || fail "g1 could not kill the tail's holder"
finish g2 "$waiter" 30 >/dev/null || fail "g2's waiter did not go on after the kill"
went_on=$(since "$killed")
echo "the waiter on g2: $(tr '\n' ' ' <"$work/ctl/g2/wait.out")- went on ${went_on} s after the kill was sent"
grep -q '^0$' "$work/ctl/g2/wait.rc" || fail "g2's waiter failed: $(cat "$work/ctl/g2/wait.out")"
"$writer" tally "$work/share/kill.dat" K 1 | grep -q "records 1 missing 0 repeated 0 foreign 0 stray 0" ||
  fail "after the kill the log is not the waiter's one record: $("$writer" tally "$work/share/kill.dat" K 1)"
# Within 5 s of the kill being sent: 9p polling and the emulated machines take their share; a
# waiter that depended on the server's lease running out would take its whole length (90 s).
awk "BEGIN { exit !($went_on < 5) }" || fail "the waiter went on only ${went_on} s after the kill"

for g in g1 g2; do send $g "umount /log; poweroff -f"; done
for pid in "${pids[@]:1}"; do
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
done
echo "records raced: $raced; the whole test took $(($(date +%s) - started)) s"
