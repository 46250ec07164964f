#!/bin/sh
# Runs every fuzz harness (or the ones named) for SECONDS each:
#
#   tests/fuzz/run_fuzzers.sh BUILD_DIR SECONDS [fuzz_ncr ...]
#
# BUILD_DIR is a fuzzing build (clang), preset "fuzz" of CMakePresets.json:
#   cmake --preset fuzz && cmake --build --preset fuzz
# Each harness keeps its corpus in BUILD_DIR/fuzz-corpus/<harness>, seeded
# the first time from the test fixtures and shipped data; crashes go to
# BUILD_DIR/fuzz-crashes/<harness>/. Exit status 1 when a harness failed.
set -u
build=${1:?build dir}
seconds=${2:?seconds per harness}
shift 2
src=$(cd "$(dirname "$0")/../.." && pwd)
all="fuzz_order_files fuzz_collective_order fuzz_ncr fuzz_material_file fuzz_layout_file fuzz_ini_store
fuzz_import_driver fuzz_export_driver fuzz_packed_pictures fuzz_kxdat fuzz_line_reader"
[ $# -gt 0 ] && all="$*"

# An order's files joined as fuzz_order_files reads them.
join_order() {
    for ext in S N F Z; do
        f=$(ls "$1"/*."$ext"0"$2" 2>/dev/null | head -n 1)
        [ "$ext" = S ] || printf '\n#FILE#\n'
        [ -n "$f" ] && cat "$f"
    done
}

seed() {
    dir=$1
    shift
    n=0
    for f in "$@"; do
        [ -f "$f" ] || continue
        cp "$f" "$dir/seed$n"
        n=$((n + 1))
    done
}

failed=0
for h in $all; do
    bin=$build/fuzz/$h
    [ -x "$bin" ] || { echo "$h: not built"; failed=1; continue; }
    corpus=$build/fuzz-corpus/$h
    crashes=$build/fuzz-crashes/$h
    mkdir -p "$crashes"
    if [ ! -d "$corpus" ]; then
        mkdir -p "$corpus"
        case $h in
        fuzz_order_files)
            join_order "$src/tests/order/files/fixtures/golden" 1 >"$corpus/golden1"
            join_order "$src/tests/order/files/fixtures/golden" 2 >"$corpus/golden2"
            join_order "$src/tests/run/fixtures/order" 1 >"$corpus/run1" ;;
        fuzz_collective_order)
            { printf '"Zuta2000" 1 "---" 0 "" 100 e\r\nA 1 e\r\nLA "C1.S01" M"Eiche 19" N"C#Eiche 19" e\r\n#FILE#\n'
              cat "$src/tests/order/files/fixtures/golden/Kunde1.S01"; } >"$corpus/collective" ;;
        fuzz_ncr) seed "$corpus" "$src"/tests/nc/golden/*.ncr ;;
        fuzz_material_file) seed "$corpus" "$src"/tests/materials/fixtures/*.vmf "$src"/tests/run/fixtures/material/* ;;
        fuzz_layout_file | fuzz_ini_store)
            seed "$corpus" "$src"/data/Daten/*.txt "$src"/data/Treiber/* ;;
        fuzz_import_driver) seed "$corpus" "$src"/data/Treiber/*.ueb ;;
        fuzz_export_driver) seed "$corpus" "$src"/data/Treiber/*.exp ;;
        fuzz_packed_pictures) : ;; # no packed pictures among the fixtures: the fuzzer starts from nothing
        fuzz_kxdat) seed "$corpus" "$src"/tests/import/fixtures/*.kxdat "$src"/tests/kxdat2csv/fixtures/* ;;
        fuzz_line_reader)
            seed "$corpus" "$src"/tests/nc/golden/* "$src"/tests/order/files/fixtures/golden/*
            # Runs of carriage returns: alone, inside a CR LF line, after a
            # byte-order mark before a single line feed, and mixed line ends.
            crs() { head -c "$1" /dev/zero | tr '\0' '\r'; }
            crs 20000 >"$corpus/cr-run"
            { printf 'M2800 '; crs 20000; printf '2070\r\nP1\r\n'; } >"$corpus/cr-in-line"
            { printf '\357\273\277O1000 5\r'; crs 5000; printf 'P1\n'; } >"$corpus/cr-mark-lf"
            printf 'a\rb\r\rc\r\nd\re\r' >"$corpus/cr-mixed" ;;
        esac
    fi
    if "$bin" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" -print_final_stats=0 >"$build/fuzz-$h.log" 2>&1; then
        echo "$h: no failure in $seconds s ($(ls "$corpus" | wc -l) corpus files)"
    else
        echo "$h: FAILED, see $build/fuzz-$h.log and $crashes/"
        failed=1
    fi
done
exit $failed
