#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, when they are missing:
#   setup.sh run       building and running the logbook (make run, make install)
#   setup.sh package   that, and building the Debian package (make package)
#   setup.sh test      all of the above, and every tool the tests use (make test); the default
set -euo pipefail

purpose=${1:-test}

# The compiler and the libraries the programs link.
run_packages=(g++ cmake make pkg-config libncurses-dev libcups2-dev libasound2-dev libhamlib-dev)
# duvlog-awards: the country file, the drawing library and its font, the shoreline file's reader.
run_packages+=(hamradio-files libcairo2-dev fonts-dejavu-core libnetcdf-dev)
# cpack's DEB generator: dpkg-shlibdeps for the dependencies, file to find the binaries.
package_packages=(dpkg-dev file)
# Unit tests and benchmarks, the terminal and print-service and sound test parts (a private
# PulseAudio server among them), fuzzing and the static checks, and the checks of the package, its
# manual pages and its desktop entry; the key decoding tests read real terminals' terminfo entries
# (ncurses-term: st, konsole, vte ...). clang, its
# sanitizer and fuzzer runtime (libclang-rt-dev), clang-tidy and clang-format are Debian's unversioned
# names, which one source package builds for one clang version: they always match each other.
test_packages=(libgtest-dev googletest libbenchmark-dev tmux locales time ncurses-term
               cups cups-client cups-filters cups-ipp-utils dbus-daemon poppler-utils
               sox libhamlib-utils pulseaudio pulseaudio-utils libasound2-plugins valgrind strace
               clang libclang-rt-dev clang-tidy clang-format cppcheck
               lintian mandoc groff-base man-db desktop-file-utils)
# The shorelines the award map's tests draw and read.
test_packages+=(gmt-gshhg-low)
# duvlog-adif listen's tests: WSJT-X itself (its udp_daemon reads the tests' datagrams, and the real
# program runs headless on a private X server, its Log QSO button pressed with xdotool).
test_packages+=(wsjtx xvfb xdotool)
# The shared log's tests: a FUSE file system of their own (built against libfuse3, unmounted with
# fusermount3), on which the log refuses to be shared.
test_packages+=(libfuse3-dev fuse3)
# The shared log over NFSv4: a private NFS server (NFSv4 only, on a loopback port) and two virtual
# machines in software emulation that mount it, booting Debian's kernel (fetched by the test with
# apt-get download) with an initramfs of busybox; ss (iproute2) sees that nothing listens beyond
# loopback.
test_packages+=(nfs-ganesha nfs-ganesha-vfs qemu-system-x86 busybox-static iproute2)
# The desktop entry's test: the logbook's window opened in xterm (Debian's x-terminal-emulator) on
# a private X server (xvfb), the operator's keys typed with xdotool.
test_packages+=(xterm)
# The same in the other terminals Debian offers as x-terminal-emulator, each told the size its own
# way: rxvt-unicode, st, sakura (a vte terminal) and konsole.
test_packages+=(rxvt-unicode stterm sakura konsole)

case "$purpose" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages. As root (or with sudo), install them with:"
  echo "  apt-get install ${missing[*]}"
  echo "and then run the same make command again."
  exit 1
fi
