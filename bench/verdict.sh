# The scripts' one way to report a figure, sourced by them: the line and the summary entry are
# bench_verdict's (verdict.h), so a script's figures read as the programs' do and reach the table
# that ends `make bench`.
#
#   report_figure BENCH WHAT VALUE UNIT BOUND LIMIT [BESIDE]     e.g.
#   report_figure peak_memory "growth, 1M records beside an empty log" "$kib" KiB "<=" 1024
#
# BENCH_VERDICT names the program; by default the bench preset's, beside this file's folder.
BENCH_VERDICT=${BENCH_VERDICT:-$(dirname "${BASH_SOURCE[0]}")/../build-bench/bench/bench_verdict}

report_figure() { "$BENCH_VERDICT" report "$@"; }
