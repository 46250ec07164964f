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
# 4. The journal's name: with a link (to a file, a folder or a pipe outside),
#    a pipe, a folder, another order's journal or a material folder's
#    journal naming another material standing where a save keeps its
#    journal, a save of the order and of a material must end by itself
#    (no wait on a pipe), change no file outside the order's own files, and
#    leave the order whole and of one version; a save refuses while no plain
#    file stands at the journal's name.
#    The same with a link, a pipe or a folder standing at the name of the
#    order's lock (.stress.lock).
# 5. The race: while another process swaps every temporary file of the
#    save (the sources its journal renames from) for a link to an outside
#    file and back, 150 saves run; the outside file must stay as it was, no
#    file of the order may be a link, and a save after the race is whole.
# 6. Two saves at once: two processes save the order at the same moment,
#    KILLS rounds, each with a version of its own; after every round the
#    order must be whole and of one of the two saves, and both saves must
#    have reported success (the second waits for the first). No journal,
#    temporary file or lock is left behind.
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

# ---- 4. what stands at the journal's name ----
small=300
# A folder's entries (links not followed) and the sums of its plain files,
# leaving out the names given as find patterns.
snapshot() {
    dir=$1
    shift
    (cd "$dir" && find . -mindepth 1 "$@" -printf '%p %y %l\n' | sort &&
        find . -mindepth 1 -type f "$@" -exec md5sum {} + | sort)
}
for kind in link-file link-folder pipe folder link-pipe other-order material-journal \
    lock-link-file lock-pipe lock-folder lock-link-pipe; do
    d=$work/journal-$kind
    mkdir -p "$d/orders" "$d/outside/dir" "$d/material"
    echo "a file of the user's own" >"$d/outside/victim.txt"
    echo kept >"$d/outside/dir/inside.txt"
    echo notes >"$d/outside/.notes.txt.abcdefghi.tmp"
    touch -d '1 hour ago' "$d/outside/.notes.txt.abcdefghi.tmp"
    mkfifo "$d/outside/pipe"
    printf 'another order\r\n' >"$d/orders/Other.S01"
    "$tool" once "$d/orders" 1 $small >/dev/null || fail "$kind: first save"
    "$tool" material "$d/material" Mat1 && "$tool" material "$d/material" Mat2 || fail "$kind: materials"
    refused=1
    case $kind in
    link-file) ln -s "$d/outside/victim.txt" "$d/orders/.Stress.journal" ;;
    link-folder) ln -s "$d/outside/dir" "$d/orders/.Stress.journal" ;;
    pipe) mkfifo "$d/orders/.Stress.journal" ;;
    folder) mkdir "$d/orders/.Stress.journal" ;;
    link-pipe) ln -s "$d/outside/pipe" "$d/orders/.Stress.journal" ;;
    other-order) printf 'velto-file-group 1\nD\tOther.S01\n' >"$d/orders/.Stress.journal"; refused=0 ;;
    material-journal) printf 'velto-file-group 1\nD\tMat2.vmf\n' >"$d/material/.x.journal"; refused=0 ;;
    lock-link-file) ln -s "$d/outside/victim.txt" "$d/orders/.stress.lock" ;;
    lock-pipe) mkfifo "$d/orders/.stress.lock" ;;
    lock-folder) mkdir "$d/orders/.stress.lock" ;;
    lock-link-pipe) ln -s "$d/outside/pipe" "$d/orders/.stress.lock" ;;
    esac
    outside=$(snapshot "$d/outside")
    others=$(snapshot "$d/orders" ! -name 'Stress.*' ! -name '.Stress.*')
    mat2=$(md5sum <"$d/material/Mat2.vmf")
    timeout 20 "$tool" once "$d/orders" 2 $small >/dev/null
    rc=$?
    [ $rc = 124 ] && fail "$kind: the order save waited"
    [ $rc = $refused ] || fail "$kind: order save exit $rc, expected $refused"
    timeout 20 "$tool" material "$d/material" Mat1
    rc=$?
    [ $rc = 124 ] && fail "$kind: the material save waited"
    [ $rc = 0 ] || fail "$kind: material save exit $rc"
    [ "$(snapshot "$d/outside")" = "$outside" ] || fail "$kind: a file outside changed"
    [ "$(snapshot "$d/orders" ! -name 'Stress.*' ! -name '.Stress.*')" = "$others" ] ||
        fail "$kind: a file of the order folder that is not the order's changed"
    [ "$(md5sum <"$d/material/Mat2.vmf")" = "$mat2" ] || fail "$kind: another material changed"
    out=$("$tool" check "$d/orders" $small)
    [ "$out" = $((2 - refused)) ] || fail "$kind: the order is left $out"
    echo "journal's name, $kind: $([ $refused = 1 ] && echo refused || echo saved), nothing outside changed, order of version $out"
done

# ---- 5. the race ----
d=$work/race
mkdir -p "$d/orders" "$d/outside"
echo "a file of the user's own" >"$d/outside/victim.txt"
"$tool" once "$d/orders" 1 $small >/dev/null || fail "race: first save"
outside=$(snapshot "$d/outside")
"$tool" race "$d/orders" "$d/outside/victim.txt" >"$work/race.log" &
racer=$!
failed=0
i=2
while [ $i -le 151 ]; do
    "$tool" once "$d/orders" $i $small >/dev/null || failed=$((failed + 1))
    i=$((i + 1))
done
kill -TERM $racer
wait $racer
[ "$(snapshot "$d/outside")" = "$outside" ] || fail "race: the outside file changed"
links=$(find "$d/orders" -name 'Stress.*' -type l | wc -l)
[ "$links" = 0 ] || fail "race: $links files of the order are links"
"$tool" once "$d/orders" 200 $small >/dev/null || fail "race: save after the race"
out=$("$tool" check "$d/orders" $small)
[ "$out" = 200 ] || fail "race: after the race the order is left $out"
echo "race: 150 saves against $(cat "$work/race.log"), $failed refused or failed, outside file unchanged, no link among the order's files"

# ---- 6. two saves at once ----
d=$work/twice
mkdir "$d"
"$tool" once "$d" 1 $small >/dev/null || fail "two saves: first save"
mixed=0
failed=0
i=1
while [ $i -le "$kills" ]; do
    a=$((2 * i)) b=$((2 * i + 1))
    "$tool" once "$d" $a $small >/dev/null &
    pa=$!
    "$tool" once "$d" $b $small >/dev/null &
    pb=$!
    wait $pa || failed=$((failed + 1))
    wait $pb || failed=$((failed + 1))
    out=$("$tool" check "$d" $small)
    [ "$out" = $a ] || [ "$out" = $b ] || { mixed=$((mixed + 1)); echo "round $i: $out"; }
    i=$((i + 1))
done
[ $mixed = 0 ] || fail "two saves: $mixed of $kills rounds left the order mixed"
[ $failed = 0 ] || fail "two saves: $failed of $((2 * kills)) saves failed"
left=$(ls -A "$d" | grep -c '^\.')
[ "$left" = 0 ] || fail "two saves: $left journals, temporary files or locks left"
echo "two saves at once: $kills rounds, $mixed mixed, $failed of $((2 * kills)) saves failed, $left hidden files left"

[ $failures -eq 0 ] && echo "all checks passed" || echo "$failures checks failed"
[ $failures -eq 0 ]
