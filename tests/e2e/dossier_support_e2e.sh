#!/usr/bin/env bash
# scripts/run lays the support folder ~/.carrelune/ in a fresh HOME before it
# starts the program, and a second run keeps the files the user changed. The
# problem file it is given, a relative path, is the one of the folder it was
# started in.
#
# The run goes through the real scripts/run and scripts/build against a
# stand-in build folder (a blank and an "&" in its name): `cmake` on the
# search path does nothing, the library and the share/ folder are the real
# build's, and the "program" writes down its arguments and what it reads in
# the file its first argument names, and ends.
#
# Usage: dossier_support_e2e.sh SOURCE_DIR BUILD_DIR
set -u
src=${1:?usage: dossier_support_e2e.sh SOURCE_DIR BUILD_DIR}
real=${2:?usage: dossier_support_e2e.sh SOURCE_DIR BUILD_DIR}
TOP=$(mktemp -d /tmp/carrelune-support-XXXXXX) || { echo "FAILED: no scratch directory"; exit 1; }
trap 'rm -rf "$TOP"' EXIT
fail() { echo "FAILED: $*"; [ -s "$TOP/run.out" ] && sed 's/^/  run: /' "$TOP/run.out"; exit 1; }

build="$TOP/mon build & co"
mkdir -p "$build/workbench" "$build/gridloader" "$TOP/bin" "$TOP/home" "$TOP/ici"
printf 'la grille d ici\n' >"$TOP/ici/ma grille.sdq"
ln -s "$real/gridloader/liblirenot.so" "$build/gridloader/liblirenot.so"
ln -s "$real/share" "$build/share"
printf '#!/bin/sh\nexit 0\n' >"$TOP/bin/cmake"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/lance"\ncat -- "$1" > "%s/lu"\n' "$TOP" "$TOP" >"$build/workbench/carrelune"
chmod +x "$TOP/bin/cmake" "$build/workbench/carrelune"
home=$TOP/home
support=$home/.carrelune

run() {
  rm -f "$TOP/lance" "$TOP/lu"
  (cd "$TOP/ici" && env HOME="$home" PATH="$TOP/bin:$PATH" BUILD_DIR="$build" bash "$src/scripts/run" "ma grille.sdq") \
    >"$TOP/run.out" 2>&1 || fail "scripts/run failed"
  [ "$(cat "$TOP/lance" 2>/dev/null)" = "ma grille.sdq" ] || fail "the program was not started with its argument"
  [ "$(cat "$TOP/lu" 2>/dev/null)" = "la grille d ici" ] || fail "the program did not find ma grille.sdq of the folder it was started in"
}

# --- A fresh HOME ---------------------------------------------------------------
run
lib="$build/gridloader/liblirenot.so"
expected=$(sed "s|@CARRELUNE_LIB@|LIB|" "$src/data/carrelune.ini.in")
[ "$(sed "s|^lib=$lib\$|lib=LIB|" "$support/carrelune.ini")" = "$expected" ] ||
  fail "the site table does not name $lib:
$(cat "$support/carrelune.ini")"
[ "$(grep -c '^lib=' "$support/carrelune.ini")" = 3 ] || fail "the site table has not three records"
n=0
while IFS= read -r -d '' f; do
  # The build's own site table names the real build's library.
  [ "$f" = ./carrelune.ini ] && continue
  cmp -s "$real/share/carrelune/$f" "$support/$f" || fail "$f is not laid as built"
  n=$((n + 1))
done < <(cd "$real/share/carrelune" && find . -type f -print0)
for f in Images/Carrelune.png Images/copyleft.png Mode_d_emploi_sudoku.html; do
  [ -s "$support/$f" ] || fail "$f is missing"
done
[ -z "$(find "$support" -name '*.tmp*')" ] || fail "a temporary file was left behind"

# --- A second run: the user's files stay, a missing one comes back -------------------
echo "signature=x" >>"$support/carrelune.ini"
cp "$support/carrelune.ini" "$TOP/ini.user"
printf 'mon logo' >"$support/Images/Carrelune.png"
rm "$support/Mode_d_emploi_sudoku.html"
run
cmp -s "$support/carrelune.ini" "$TOP/ini.user" || fail "the user's site table was replaced"
[ "$(cat "$support/Images/Carrelune.png")" = "mon logo" ] || fail "the user's picture was replaced"
cmp -s "$real/share/carrelune/Mode_d_emploi_sudoku.html" "$support/Mode_d_emploi_sudoku.html" ||
  fail "the missing manual was not laid again"
echo "support folder laid ($n files) and kept"
