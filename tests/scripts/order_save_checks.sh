#!/bin/sh
# Checks that an order's files always change together, run by hand:
#
#   tests/scripts/order_save_checks.sh [BUILD_DIR] [KILLS]
#
# 1. Kill loop: an order of three materials (three order files with their
#    groove, window and extra-machining files) is saved over and over, each
#    save with a new version in every value, and killed (SIGKILL) at a random
#    moment KILLS times (default 200). After every kill the order is opened
#    and must be whole and of one version.
# 2. Full disk: on a small tmpfs (needs root and mount; skipped otherwise)
#    the disk is filled and a save must report its failure and leave the
#    previous version; once there is room again the next save goes through.
# 3. Write protection: with one file of the order read-only a save must be
#    refused and leave the previous version.
#
# Needs build/bench/order_save_stress (built with the benchmarks).
set -u
build=${1:-build}
kills=${2:-200}
tool=$build/bench/order_save_stress
[ -x "$tool" ] || { echo "missing $tool (build the benchmarks first)"; exit 1; }
rows=3000
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'umount "$work/disk" 2>/dev/null; rm -rf "$work"' EXIT

# ---- 1. kill loop ----
mkdir "$work/kill"
"$tool" once "$work/kill" 1 $rows >/dev/null || fail "first save"
out=1
i=0
while [ $i -lt "$kills" ]; do
    "$tool" save "$work/kill" $rows $((out + 1)) &
    pid=$!
    # 10 to 400 ms: a save of this order takes about a tenth of a second.
    sleep "0.$(printf '%03d' $(( $(od -An -N2 -tu2 /dev/urandom) % 390 + 10 )))"
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
    out=$("$tool" check "$work/kill" $rows) || { fail "after kill $i: $out"; out=$((i + 1000)); }
    i=$((i + 1))
done
left=$(ls -A "$work/kill" | grep -c '\.tmp$')
echo "kill loop: $kills kills, last version $out, $left temporary files of killed saves waiting to be tidied"

# ---- 2. full disk ----
mkdir "$work/disk"
if mount -t tmpfs -o size=8m tmpfs "$work/disk" 2>/dev/null; then
    "$tool" once "$work/disk" 1 $rows >/dev/null || fail "save on the small disk"
    dd if=/dev/zero of="$work/disk/filler" bs=64k 2>/dev/null
    if "$tool" once "$work/disk" 2 $rows >/dev/null; then
        fail "save on a full disk reported success"
    fi
    out=$("$tool" check "$work/disk" $rows)
    [ "$out" = 1 ] || fail "full disk left: $out"
    rm -f "$work/disk/filler"
    "$tool" once "$work/disk" 3 $rows >/dev/null || fail "save after the disk has room again"
    out=$("$tool" check "$work/disk" $rows)
    [ "$out" = 3 ] || fail "after room again: $out"
    echo "full disk: failure reported, previous version kept"
    umount "$work/disk"
else
    echo "full disk: skipped (mount not available; the unit tests inject the failure)"
fi

# ---- 3. write protection ----
mkdir "$work/ro"
"$tool" once "$work/ro" 1 $rows >/dev/null || fail "save before protecting"
chmod 0444 "$work/ro/Stress.Z02"
if "$tool" once "$work/ro" 2 $rows >/dev/null; then
    fail "save over a write-protected file reported success"
fi
out=$("$tool" check "$work/ro" $rows)
[ "$out" = 1 ] || fail "write protection left: $out"
echo "write protection: save refused, previous version kept"

[ $failures -eq 0 ] && echo "all checks passed" || echo "$failures checks failed"
[ $failures -eq 0 ]
