#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
set -euo pipefail

packages=(g++ cmake make pkg-config libncurses-dev libgtest-dev googletest libbenchmark-dev tmux
          locales libcups2-dev cups cups-client libasound2-dev sox
          clang libclang-rt-14-dev clang-tidy cppcheck time
          # The radio: hamlib to build against, and its rigctld and rigctl for the tests.
          libhamlib-dev libhamlib-utils
          # print tests: the filters, a driverless printer simulator and its private message bus,
          # and the renderer that compares the pages
          cups-filters cups-ipp-utils dbus-daemon poppler-utils)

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
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
