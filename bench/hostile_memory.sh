#!/usr/bin/env bash
# Peak resident memory of the tools on hostile files, each made to cost memory in proportion to its
# size: a record of 20 million empty fields (imported and confirmed), a non-blank value of 1 GiB
# (a sparse file, so that it costs no disk), and a country file with a 15 MiB prefix. Each run is
# measured by /usr/bin/time -v; every one of them is a refusal or a run to its end, never a crash.
# Target: each under 100 MiB at its peak.
#
# Usage: bench/hostile_memory.sh PATH-TO-DUVLOG-ADIF PATH-TO-DUVLOG-AWARDS
set -euo pipefail

adif=$(realpath "${1:?usage: hostile_memory.sh PATH-TO-DUVLOG-ADIF PATH-TO-DUVLOG-AWARDS}")
awards=$(realpath "${2:?usage: hostile_memory.sh PATH-TO-DUVLOG-ADIF PATH-TO-DUVLOG-AWARDS}")
target_kib=$((100 * 1024))
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=bench/verdict.sh
source "$here/verdict.sh"

work=$(mktemp -d /tmp/duv-hostile.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/duvlog"
export HOME=$work XDG_CONFIG_HOME=$work/config
cd "$work"
printf 'W1AW      FN31 03-05-199409:05:0714.070 CW  Y' >record.dat

# 20 million empty fields in one record.
{
  printf 'made for a test\n<EOH>\n<CALL:4>W1AW'
  head -c $((20000000 * 5)) /dev/zero | tr '\0' 'x' | sed 's/xxxxx/<A:0>/g'
  printf '<EOR>\n'
} >fields.adi
# A non-blank value of 1 GiB: the file's hole reads as zero bytes.
printf 'made for a test\n<EOH>\n<CALL:4>W1AW<QSO_DATE:8>19940305<TIME_ON:4>0905<NOTES:1073741824>' >value.adi
truncate -s +1073741824 value.adi
printf '<EOR>\n' >>value.adi

# One run: its peak resident set in KiB; a crash (a signal) fails the benchmark.
peak_of() {
  local status=0
  /usr/bin/time -v -o time.txt "$@" >/dev/null 2>run.err || status=$?
  if ((status > 128)); then
    echo "$* ended by a signal:" >&2
    cat run.err >&2
    exit 1
  fi
  sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' time.txt
}

report() {
  local what=$1 kib=$2
  report_figure hostile_memory "$what" "$((kib / 1024))" MiB "<=" "$((target_kib / 1024))" "$kib KiB"
}

report "import, a record of 20M empty fields" "$(peak_of "$adif" import fields.adi --dry-run)"
report "confirm, a record of 20M empty fields" "$(peak_of "$adif" confirm fields.adi --dry-run)"
report "import, a 1 GiB value" "$(peak_of "$adif" import value.adi --dry-run)"
# A prefix of 15 MiB, within the country file's 16 MiB.
{
  printf 'United States:   05:  08:  NA:   37.53:    91.67:     5.0:  K:\n    K,N,W'
  head -c $((15 << 20)) /dev/zero | tr '\0' 'W'
  printf ';\n'
} >config/duvlog/cty.dat
report "awards, a country file with a 15 MiB prefix" "$(peak_of "$awards")"
