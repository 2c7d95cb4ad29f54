#!/usr/bin/env bash
# duvlog-adif import at scale, beside the time `cp` takes to copy the same ADIF file in the same run.
# Two files of another logger's shape (call, date, time, frequency, band and mode, about 100 bytes a
# contact, as in a 200 MB file of 2,060,000 contacts):
#   - 1,000,000 records: the import into an empty log, timed against cp (target: within 30 times);
#   - 2,060,000 records (about 200 MB): the dry run and the real import, time and peak memory
#     (target: under 100 MB), the import again into the log it made (every contact a duplicate),
#     and the export of that log.
# Each step is timed with /usr/bin/time -v; the log's zone is the machine's own (TZ as given).
#
# Usage: bench/adif_import.sh PATH-TO-DUVLOG-ADIF [WORK-FOLDER]
set -euo pipefail

binary=$(realpath "${1:?usage: adif_import.sh PATH-TO-DUVLOG-ADIF [WORK-FOLDER]}")
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/duvlog-adif-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/verdict.sh
source "$(dirname "${BASH_SOURCE[0]}")/verdict.sh"
ratio_target=30
peak_target_kib=$((100 * 1024))

# $1 records of ADIF in file $2.
make_adif() {
  awk -v n="$1" 'BEGIN {
    print "Contacts for a benchmark\n<ADIF_VER:5>3.1.4\n<PROGRAMID:5>BENCH\n<EOH>"
    for (i = 0; i < n; i++) {
      call = sprintf("K%dAB", i % 100000)
      date = sprintf("%04d%02d%02d", 2000 + int(i / 100000) % 25, 1 + int(i / 3000) % 12, 1 + int(i / 100) % 28)
      time = sprintf("%02d%02d%02d", int(i / 3600) % 24, int(i / 60) % 60, i % 60)
      printf "<CALL:%d>%s <QSO_DATE:8>%s <TIME_ON:6>%s <FREQ:6>14.074 <BAND:3>20m <MODE:3>FT8 <EOR>\n", length(call), call, date, time
    }
  }' >"$2"
}

# Runs the rest of the line under /usr/bin/time -v; sets $seconds (the wall clock, to the
# millisecond: time's own is to the hundredth, too coarse for cp) and $peak_kib.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/out.txt" 2>"$work/err.txt" || {
    echo "failed: $*" >&2
    cat "$work/err.txt" >&2
    exit 1
  }
  end=$(date +%s%N)
  seconds=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
  peak_kib=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.txt")
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

make_adif 1000000 "$work/million.adi"
make_adif 2060000 "$work/large.adi"
cat "$work/million.adi" "$work/large.adi" >/dev/null # both in the page cache, as for cp

measure cp "$work/million.adi" "$work/copy.adi"
cp_million=$seconds
measure "$binary" import "$work/million.adi" --log "$work/million.dat"
import_million=$seconds
peak_million=$peak_kib
grep -q "^Added 1000000 contacts" "$work/out.txt" || {
  echo "the import did not add the million contacts:" >&2
  cat "$work/out.txt" >&2
  exit 1
}

rm -f "$work/copy.adi"
measure cp "$work/large.adi" "$work/copy.adi"
cp_large=$seconds
rm -f "$work/copy.adi"
measure "$binary" import --dry-run "$work/large.adi" --log "$work/large.dat"
dry_large=$seconds
dry_peak=$peak_kib
measure "$binary" import "$work/large.adi" --log "$work/large.dat"
import_large=$seconds
import_peak=$peak_kib
measure "$binary" import "$work/large.adi" --log "$work/large.dat"
again_large=$seconds
again_peak=$peak_kib
measure "$binary" export --log "$work/large.dat" -o "$work/export.adi"
export_large=$seconds
export_peak=$peak_kib

size_large=$(stat -c %s "$work/large.adi")
printf 'duvlog-adif import, beside cp of the same file in this run\n'
report_figure adif_import "import of 1,000,000 records into an empty log" "$(ratio "$import_million" "$cp_million")" \
  "x cp" "<=" "$ratio_target" "import ${import_million}s, cp ${cp_million}s, peak $peak_million KiB"
report_figure adif_import "dry run of 2,060,000 records, peak memory" "$dry_peak" KiB "<" "$peak_target_kib" \
  "${dry_large}s = $(ratio "$dry_large" "$cp_large") x cp ${cp_large}s of $size_large bytes"
report_figure adif_import "import of 2,060,000 records, peak memory" "$import_peak" KiB "<" "$peak_target_kib" \
  "${import_large}s = $(ratio "$import_large" "$cp_large") x cp"
printf '    again, every contact a duplicate: %ss, peak %d KiB\n' "$again_large" "$again_peak"
printf '    the log it made exported: %ss = %s times cp, peak %d KiB\n' "$export_large" \
  "$(ratio "$export_large" "$cp_large")" "$export_peak"
