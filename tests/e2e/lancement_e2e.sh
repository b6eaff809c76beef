#!/usr/bin/env bash
# scripts/run and scripts/test as a new user runs them:
#  - on a machine that lacks every package, scripts/run installs only what
#    the program needs (none of the tools only the tests use), configures a
#    first build without the tests, starts the program with the problem file
#    it is given (a relative path, read from the folder it was started in),
#    and writes nothing in the home folder;
#  - scripts/test installs the rest too, and runs ctest under its X server
#    with CARRELUNE_ECRAN_EXIGE set;
#  - the real program, started by scripts/run in a fresh home folder, shows
#    its window and leaves the home folder as it was (this part needs a
#    display; without one the script ends there, as commun.sh says).
#
# The scripts run for real against a stand-in build folder (a blank and an
# "&" in its name) and stand-ins, first on the search path, for the package
# tools (dpkg-query finds nothing installed, apt-get and id note what they
# are asked), cmake, xvfb-run and ctest: each notes its arguments and does
# nothing.
#
# Usage: lancement_e2e.sh SOURCE_DIR BUILD_DIR
set -u
src=${1:?usage: lancement_e2e.sh SOURCE_DIR BUILD_DIR}
real=${2:?usage: lancement_e2e.sh SOURCE_DIR BUILD_DIR}
# shellcheck source=commun.sh
source "$(dirname "$0")/commun.sh"
make_workdir lancement

build="$TOP/mon build & co"
fakes=$TOP/fakes
mkdir -p "$build/workbench" "$fakes" "$TOP/home" "$TOP/config" "$TOP/ici"
printf 'la grille d ici\n' >"$TOP/ici/ma grille.sdq"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/lance"\ncat -- "$1" > "%s/lu"\n' "$TOP" "$TOP" >"$build/workbench/carrelune"
fake() { printf '#!/bin/sh\n%s\n' "$2" >"$fakes/$1" && chmod +x "$fakes/$1"; }
fake dpkg-query 'exit 1'
fake apt-get "[ \"\$1\" = install ] && printf '%s\\n' \"\$@\" > '$TOP/apt'; exit 0"
fake id 'echo 0'
fake cmake "echo \"\$*\" >> '$TOP/cmake'"
fake xvfb-run "echo \"CARRELUNE_ECRAN_EXIGE=\${CARRELUNE_ECRAN_EXIGE:-} \$*\" > '$TOP/xvfb'"
chmod +x "$build/workbench/carrelune"
home=$TOP/home
run() {
  (cd "$TOP/ici" && env HOME="$home" XDG_CONFIG_HOME="$TOP/config" PATH="$fakes:$PATH" BUILD_DIR="$build" \
    bash "$src/scripts/run" "ma grille.sdq") >"$TOP/program.out" 2>&1 || fail "scripts/run failed"
}
# Only the tests need these.
test_only="cups cups-client cups-filters printer-driver-cups-pdf clang libclang-rt-dev ghostscript poppler-utils
imagemagick xvfb xauth xdotool libgtest-dev libgmock-dev googletest libbenchmark-dev"

# --- scripts/run on a bare machine --------------------------------------------
run
[ "$(cat "$TOP/lance" 2>/dev/null)" = "ma grille.sdq" ] || fail "the program was not started with its argument"
[ "$(cat "$TOP/lu" 2>/dev/null)" = "la grille d ici" ] || fail "the program did not find ma grille.sdq of the folder it was started in"
[ -z "$(ls -A "$home")" ] || fail "scripts/run wrote in the home folder: $(cd "$home" && find . | tail -n +2)"
[ -s "$TOP/apt" ] || fail "scripts/run installed nothing on a bare machine"
grep -qx libgtk2.0-dev "$TOP/apt" || fail "scripts/run does not install GTK: $(tr '\n' ' ' <"$TOP/apt")"
for p in $test_only; do
  grep -qx -- "$p" "$TOP/apt" && fail "scripts/run installs $p, which only the tests use"
done
grep -q -- "-DBUILD_TESTING=OFF" "$TOP/cmake" || fail "a first scripts/run configures the tests: $(cat "$TOP/cmake")"
grep -q -- "--target carrelune lirenot carrelune_support" "$TOP/cmake" || fail "scripts/run builds more than the program: $(cat "$TOP/cmake")"

# A build folder already configured keeps its choice.
touch "$build/CMakeCache.txt"
: >"$TOP/cmake"
run
grep -q -- "-DBUILD_TESTING" "$TOP/cmake" && fail "scripts/run changes a configured build: $(cat "$TOP/cmake")"
[ -z "$(ls -A "$home")" ] || fail "scripts/run wrote in the home folder"
echo "scripts/run installs the program's packages alone and writes nothing in HOME"

# --- scripts/test on a bare machine ----------------------------------------------
rm -f "$TOP/apt"
(env HOME="$home" PATH="$fakes:$PATH" BUILD_DIR="$build" bash "$src/scripts/test" -R x) >"$TOP/program.out" 2>&1 ||
  fail "scripts/test failed"
for p in libgtk2.0-dev $test_only; do
  grep -qx -- "$p" "$TOP/apt" || fail "scripts/test does not install $p"
done
grep -q "^CARRELUNE_ECRAN_EXIGE=1 .*ctest .*-R x" "$TOP/xvfb" || fail "scripts/test does not run ctest so: $(cat "$TOP/xvfb")"
echo "scripts/test installs the tests' packages and asks for its display"

# --- The real program, started by scripts/run, in a fresh HOME --------------------------
need_display_and_tools xdotool
rm -rf "$build/workbench" "$home" && mkdir -p "$build/workbench" "$home"
ln -s "$real/workbench/carrelune" "$build/workbench/carrelune"
(cd "$TOP/ici" && exec env HOME="$home" XDG_CONFIG_HOME="$TOP/config" PATH="$fakes:$PATH" BUILD_DIR="$build" \
  bash "$src/scripts/run" "ma grille.sdq" </dev/null >"$TOP/program.out" 2>&1) &
PID=$!
shown() { alive "its window"; [ -n "$(xdotool search --onlyvisible --pid "$PID" 2>/dev/null)" ]; }
WAIT=30
poll_until 0.1 shown || fail "the program started by scripts/run showed no window"
kill "$PID" && wait "$PID" 2>/dev/null
PID=
[ -z "$(ls -A "$home")" ] || fail "the home folder holds after scripts/run: $(cd "$home" && find . | tail -n +2)"
echo "the program started by scripts/run leaves the home folder as it was"
