#!/usr/bin/env bash
# Where the time of one zelvar-render run goes: process start, option
# parsing, the starting canvas, sizing the picture and the colour table, the
# scan (threads, kernels, painting, and on the command line the background),
# the BMP write with its two flushes to disk, and the exit. Marks the run with perf uprobes on the
# program's own functions and syscall tracepoints (no change to the
# program), runs it RUNS times and prints the median of each phase in
# milliseconds, with the page faults (first touches of memory) in it.
#
# Needs perf and root (uprobes). Builds nothing:
#   bench/account.sh BUILD_DIR [RUNS] [zelvar-render options...]
#   e.g. bench/account.sh build/ci 21 --size 1x1
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [RUNS] [zelvar-render options...]}
runs=${2:-11}
shift $(($# < 2 ? $# : 2))
source_dir=$(cd "$(dirname "$0")/.." && pwd)
render=$(readlink -f "$build/src/zelvar-render")
[ -x "$render" ] || { echo "account.sh: no $render" >&2; exit 1; }

work=$(mktemp -d)
group=zelvar_account
cleanup() {
  perf probe -q -d "$group:*" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
perf probe -q -d "$group:*" >/dev/null 2>&1 || true

# probe NAME SYMBOL-PATTERN: entry and return probes on the one function of
# the binary whose mangled name matches (by address: perf finds C++
# constructors by name only ambiguously).
#
# A program linked at a fixed address (not position-independent, as a
# static zelvar-render is) is probed at file offsets: the distance between
# its code segment's address and its place in the file is taken off.
load_bias=0
if readelf -hW "$render" | grep -q 'Type: *EXEC'; then
  read -r file_offset address_in_memory < <(readelf -lW "$render" |
    awk '$1 == "LOAD" && / R E / {print $2, $3; exit}')
  load_bias=$((address_in_memory - file_offset))
fi

probe() {
  local name=$1 address
  address=$(nm "$render" | awk -v p="$2" '$2 == "T" && $3 ~ p && !found {print $1; found = 1}')
  [ -n "$address" ] || { echo "account.sh: no function matching $2" >&2; exit 1; }
  address=$(printf '%x' $((0x$address - load_bias)))
  perf probe -q -x "$render" -a "$group:${name}_in=0x$address" >/dev/null
  perf probe -q -x "$render" -a "$group:${name}_out=0x$address%return" >/dev/null
}
probe main '^main$'
probe canvas '^_ZN6zelvar6CanvasC1Ev$'
probe run '^_ZN6zelvar9RenderRunE'
probe scan '^_ZN6zelvar13ScanPlaneFastE.*FastScanOptions'
probe save '^_ZNK6zelvar6Canvas7SaveBmpE'

colors=$source_dir/data/COLOR.DAT
# Each run twice: once for the times, once recording every page fault (which
# slows the run down too much to time it).
for ((i = 0; i < 2 * runs; i++)); do
  # The timing pass also samples where the processor time goes, every
  # 50 microseconds of it, so that a busy machine shows as waiting time
  # rather than as a slower phase.
  extra=(-e cpu-clock -c 50000)
  ((i % 2 == 0)) || extra=(-e page-faults -c 1)
  perf record -q -o "$work/run.data" \
    -e "$group:*" -e sched:sched_process_exec -e sched:sched_process_exit \
    -e syscalls:sys_enter_fsync -e syscalls:sys_exit_fsync -e syscalls:sys_enter_clone3 \
    "${extra[@]}" -- "$render" -q --colors "$colors" "$@" -o "$work/out.bmp" >/dev/null 2>&1
  perf script -i "$work/run.data" -F comm,tid,time,event 2>/dev/null |
    awk -v pass=$((i % 2)) '
      { sub(":$", "", $3); t = $3 * 1000; ev = $4
        sub(":$", "", ev); sub(".*:", "", ev); sub("__return$", "", ev) }
      ev == "sched_process_exec" && !start { start = t }
      ev ~ /_in$|_out$/ { if (!(ev in at)) at[ev] = t }
      ev == "sys_enter_fsync" { fs[nf++] = t }
      ev == "sys_exit_fsync" { fe[ne++] = t }
      ev == "sys_enter_clone3" { clones++ }
      ev == "page-faults" { pt[np++] = t }
      ev == "cpu-clock" { ct[nc++] = t }
      ev == "sched_process_exit" { end = t }
      END {
        # Phase boundaries, in the order the run passes them.
        n = split("start main_in canvas_in canvas_out run_in scan_in scan_out save_in " \
                  "save_out main_out end", b, " ")
        at["start"] = start; at["end"] = end
        label["main_in"] = "process start (exec to main)"
        label["canvas_in"] = "options"
        label["canvas_out"] = "starting canvas (1024x768 black)"
        label["run_in"] = "checks before the run"
        label["scan_in"] = "picture size, colour table"
        label["scan_out"] = "scan: threads, kernels, painting"
        label["save_in"] = "end of run"
        label["save_out"] = "BMP save (total)"
        label["main_out"] = "after the save"
        label["end"] = "exit (destructors, unmapping)"
        for (k = 2; k <= n; k++) {
          a = at[b[k - 1]]; z = at[b[k]]
          if (label[b[k]] == "-" || a == "" || z == "") continue
          faults = 0
          for (j = 0; j < np; j++) if (pt[j] >= a && pt[j] < z) faults++
          cpu = 0
          for (j = 0; j < nc; j++) if (ct[j] >= a && ct[j] < z) cpu += 0.05
          if (pass) printf "1\t%s\t%d\n", label[b[k]], faults
          else printf "0\t%s\t%.3f\t%.2f\n", label[b[k]], z - a, cpu
        }
        if (!pass) {
          for (j = 0; j < nf && j < ne; j++) {
            printf "0\t  fsync %s\t%.3f\n", j == 0 ? "of the file" : "of the folder", fe[j] - fs[j]
          }
          printf "0\tthreads started\t%d\n", clones
        }
        if (pass) printf "1\twhole program (exec to exit)\t%d\n", np
        else printf "0\twhole program (exec to exit)\t%.3f\t%.2f\n", end - start, nc * 0.05
      }' >>"$work/phases.tsv"
done

echo "zelvar-render $* (median of $runs runs: wall and processor milliseconds, page faults)"
awk -F'\t' '
  { key = $2; if (!(key in seen)) { seen[key] = 1; order[n++] = key }
    if ($1 == 0) { v[key, cnt[key]] = $3; c[key, cnt[key]++] = $4 } else f[key, cntf[key]++] = $3 }
  function median(key, arr, c,   i, j, tmp, a) {
    if (c == 0) return ""
    for (i = 0; i < c; i++) a[i] = arr[key, i]
    for (i = 1; i < c; i++) { tmp = a[i]; for (j = i - 1; j >= 0 && a[j] > tmp; j--) a[j + 1] = a[j]; a[j + 1] = tmp }
    return a[int((c - 1) / 2)]
  }
  END {
    printf "  %-38s %9s %9s %7s\n", "", "wall ms", "cpu ms", "faults"
    for (k = 0; k < n; k++) {
      key = order[k]
      printf "  %-38s %9.3f %9s %7s\n", key, median(key, v, cnt[key]), median(key, c, cnt[key]),
        median(key, f, cntf[key])
    }
  }' "$work/phases.tsv"
