#!/usr/bin/env bash
# The print command's time to the job file against `lp` with the same page,
# both measured in this run on a print server of their own; prints each
# figure, the ratio, and the command's main-thread CPU time.
# Usage: bench/print/measure.sh [build folder]   (needs a display: xvfb-run)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
out=$(mktemp /tmp/carrelune-impression-bench-XXXXXX.json)
trap 'rm -f "$out"' EXIT
bash "$here/../../tests/print/cupsd_test.sh" "$build/bench/impression_bench" \
  --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
def median(name, key):
    v = sorted(b[key] for b in runs if b["run_name"].startswith(name))
    return v[len(v) // 2]
cmd = median("BM_CommandeJusquAuFichier", "real_time")
lp = median("BM_LpJusquAuFichier", "real_time")
cpu = median("BM_CommandeJusquAuFichier", "cpu_commande") * 1000
own = median("BM_CommandeJusquAuFichier", "mur_commande") * 1000
print(f"print command to job file: {cmd:.1f} ms wall")
print(f"  the command itself:      {own:.1f} ms wall, {cpu:.1f} ms main-thread CPU")
print(f"lp with the same page:     {lp:.1f} ms wall")
print(f"ratio command / lp:        {cmd / lp:.2f}")
PY
