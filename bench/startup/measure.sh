#!/usr/bin/env bash
# Start-up of carrelune next to a bare GTK 2 window with a menu bar built in
# the same run: exec to first complete paint (median of RUNS starts), the
# main thread's CPU time until then, and peak memory (max RSS), then the
# ratios. Both programs run the same way, under the first-paint shim, on
# an X server of their own (xvfb-run) unless DISPLAY is set.
#
#   bench/startup/measure.sh [BUILD_DIR]     (default: build; RUNS=10)
#
# Use a build without sanitizers: a preloaded library and ASan do not mix.
# carrelune starts with its own temporary HOME and XDG_CONFIG_HOME; a first,
# unmeasured start writes its settings, so every measured start is a later
# one, without the first-run box. carrelune is also started on a settings
# store of 1 MiB, the largest it reads: the same values after 1 MiB of values
# of other names in its settings key (what a hand edit or another program
# sharing the file may leave), and its start is given against the start on
# the small store.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${RUNS:-10}

carrelune=$build/workbench/carrelune
bare=$build/bench/bare_gtk2
shim=$build/bench/firstpaint_shim.so
for f in "$carrelune" "$bare" "$shim"; do
  [ -e "$f" ] || { echo "measure.sh: $f is missing: build the targets carrelune, bare_gtk2 and firstpaint_shim" >&2; exit 1; }
done

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"

python3 - "$carrelune" "$bare" "$shim" "$runs" "$work" <<'EOF'
import os, statistics, sys, time

carrelune, bare, shim, runs, work = sys.argv[1:6]
runs = int(runs)
home = os.path.join(work, "home")
config = os.path.join(work, "config")
out = os.path.join(work, "firstpaint")
big_config = os.path.join(work, "config_1mib")
env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, LD_PRELOAD=shim,
           CARRELUNE_FIRSTPAINT_OUT=out)

def start(path, config_home=config):
    """One start: (ms to first expose, ms to settled window, max RSS in KiB,
    main-thread CPU ms until settled)."""
    if os.path.exists(out):
        os.unlink(out)
    t0 = time.monotonic_ns()  # same clock as the shim's
    pid = os.posix_spawn(path, [path], dict(env, XDG_CONFIG_HOME=config_home))
    deadline = time.monotonic() + 10
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() > deadline:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            sys.exit(f"measure.sh: {path} showed no paint within 10 s")
        time.sleep(0.002)
    if os.waitstatus_to_exitcode(status) != 0 or not os.path.exists(out):
        sys.exit(f"measure.sh: {path} ended with status {os.waitstatus_to_exitcode(status)} "
                 "before its first paint was recorded")
    with open(out) as f:
        expose_ns, settled_ns, cpu_ns = map(int, f.read().split())
    return (expose_ns - t0) / 1e6, (settled_ns - t0) / 1e6, usage.ru_maxrss, cpu_ns / 1e6

# Unmeasured: the first start of carrelune writes its settings (and stops at
# the paint of its first-run box); both programs' files get into the cache.
start(carrelune)
if not os.path.exists(os.path.join(config, "carrelune", "reg.xml")):
    sys.exit("measure.sh: the first start of carrelune wrote no settings")
start(bare)

# The store of 1 MiB: the small one's values after other values filling the
# settings key up to the size the store still reads.
with open(os.path.join(config, "carrelune", "reg.xml")) as f:
    small = f.read()
key = '<Key Name="CarreluneLaz">\n'
at = small.index(key) + len(key)
filler, n = [], 0
room = (1 << 20) - len(small.encode())
while True:
    line = f'        <Value Name="AutreProgramme{n:06d}" Type="2">valeur {n} d\'un autre programme</Value>\n'
    if len(line) > room:
        break
    filler.append(line)
    room -= len(line)
    n += 1
os.makedirs(os.path.join(big_config, "carrelune"))
big_store = os.path.join(big_config, "carrelune", "reg.xml")
with open(big_store, "w") as f:
    f.write(small[:at] + "".join(filler) + small[at:])
big_size = os.path.getsize(big_store)
start(carrelune, big_config)  # into the cache too
if os.listdir(os.path.join(big_config, "carrelune")) != ["reg.xml"]:
    sys.exit("measure.sh: carrelune set the store of 1 MiB aside")

results = {carrelune: [], bare: [], "1mib": []}
for _ in range(runs):  # alternated, so that a slow moment weighs on all
    for path in (carrelune, bare):
        results[path].append(start(path))
    results["1mib"].append(start(carrelune, big_config))

def summary(rows):
    expose = [r[0] for r in rows]
    settled = [r[1] for r in rows]
    rss = [r[2] for r in rows]
    cpu = [r[3] for r in rows]
    return (statistics.median(expose), statistics.median(settled), min(settled), max(settled),
            max(rss) / 1024, statistics.median(cpu))

c, b, g = summary(results[carrelune]), summary(results[bare]), summary(results["1mib"])
print(f"start-up under Xvfb, {runs} starts each, medians "
      "(first expose: first expose handled; painted: its redraws done and flushed to the server)")
print(f"{'program':<11} {'first expose':>13} {'painted':>9} {'min':>8} {'max':>8} {'main CPU':>9} {'peak RSS':>10}")
for name, s in (("carrelune", c), ("bare_gtk2", b)):
    print(f"{name:<11} {s[0]:>10.1f} ms {s[1]:>6.1f} ms {s[2]:>5.1f} ms {s[3]:>5.1f} ms {s[5]:>6.1f} ms"
          f" {s[4]:>7.1f} MiB")
print(f"{'ratio':<11} {c[0] / b[0]:>12.2f}x {c[1] / b[1]:>8.2f}x {'':>8} {'':>8} {c[5] / b[5]:>8.2f}x"
      f" {c[4] / b[4]:>9.2f}x")
print()
print(f"carrelune on a settings store of {big_size} bytes ({n} values of other names in its key) "
      f"against the store of {len(small.encode())} bytes")
print(f"{'store':<11} {'first expose':>13} {'painted':>9} {'min':>8} {'max':>8} {'main CPU':>9} {'peak RSS':>10}")
for name, s in (("small", c), ("1 MiB", g)):
    print(f"{name:<11} {s[0]:>10.1f} ms {s[1]:>6.1f} ms {s[2]:>5.1f} ms {s[3]:>5.1f} ms {s[5]:>6.1f} ms"
          f" {s[4]:>7.1f} MiB")
print(f"{'ratio':<11} {g[0] / c[0]:>12.2f}x {g[1] / c[1]:>8.2f}x {'':>8} {'':>8} {g[5] / c[5]:>8.2f}x"
      f" {g[4] / c[4]:>9.2f}x")
EOF
