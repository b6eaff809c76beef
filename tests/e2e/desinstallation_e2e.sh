#!/usr/bin/env bash
# The uninstall gives back exactly what the last install took, for real, in
# temporary prefixes, from the build's own `cmake --install` and `cmake
# --build --target uninstall`:
#  - one table of starting states of a prefix (missing, empty, another
#    program's desktop entry with and without its cache, another package's
#    file type with and without its caches): install in place, then
#    uninstall, and every path and every byte of the prefix is as before;
#  - another package that comes after ours and refreshes the same database
#    keeps the caches it relies on;
#  - a staged install (a relative DESTDIR) after an install in place: the
#    uninstall removes the staged files and their folders, and the live
#    prefix, its files and its databases, stay as they are, byte for byte.
#
# The build's notes of its last install are the developer's: they are put
# back as they were when the test ends.
#
# Usage: desinstallation_e2e.sh BUILD_DIR
set -u
build=$(realpath "${1:?usage: desinstallation_e2e.sh BUILD_DIR}")
for t in cmake update-mime-database update-desktop-database sha256sum; do
  command -v "$t" >/dev/null || { echo "FAILED: $t is not installed (scripts/setup installs it)"; exit 1; }
done
TOP=$(mktemp -d /tmp/carrelune-desinstallation-XXXXXX) || { echo "FAILED: no scratch directory"; exit 1; }
notes=("$build/install_carrelune.txt" "$build/install_manifest.txt")
for n in "${notes[@]}"; do [ -e "$n" ] && cp -p "$n" "$TOP/$(basename "$n").avant"; done
restore() {
  for n in "${notes[@]}"; do
    if [ -e "$TOP/$(basename "$n").avant" ]; then cp -p "$TOP/$(basename "$n").avant" "$n"; else rm -f "$n"; fi
  done
  rm -rf "$TOP"
}
trap restore EXIT
fail() { echo "FAILED: $*"; [ -s "$TOP/log" ] && sed 's/^/  /' "$TOP/log"; exit 1; }

# Every path under the folder, and the bytes of each file.
state() {
  [ -e "$1" ] || { echo "(absent)"; return; }
  (cd "$1" && find . -printf '%y %p\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0r sha256sum)
}
install_in() { cmake --install "$build" --prefix "$1" >"$TOP/log" 2>&1 || fail "the install to $1 failed"; }
uninstall() { cmake --build "$build" --target uninstall >"$TOP/log" 2>&1 || fail "the uninstall failed"; }

entry() {
  mkdir -p "$1/share/applications"
  printf '[Desktop Entry]\nType=Application\nName=Autre\nExec=autre %%f\nMimeType=text/x-autre;\n' \
    >"$1/share/applications/autre.desktop"
}
mime_type() {
  mkdir -p "$1/share/mime/packages"
  cat >"$1/share/mime/packages/$2.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-$2"><comment>$2</comment><glob pattern="*.$2"/></mime-type>
</mime-info>
XML
}
# The starting states: each prepares the prefix $1.
missing() { :; }
empty() { mkdir -p "$1"; }
entry_with_cache() { entry "$1" && update-desktop-database -q "$1/share/applications"; }
entry_without_cache() { entry "$1"; }
type_with_caches() { mime_type "$1" autre && update-mime-database "$1/share/mime" >/dev/null 2>&1; }
type_without_caches() { mime_type "$1" autre; }

for start in missing empty entry_with_cache entry_without_cache type_with_caches type_without_caches; do
  p=$TOP/$start/prefix
  mkdir -p "$TOP/$start"
  $start "$p" || fail "$start: cannot prepare the prefix"
  before=$(state "$p")
  install_in "$p"
  [ -x "$p/bin/carrelune" ] && grep -q x-carrelune-probleme "$p/share/mime/globs" &&
    grep -q carrelune.desktop "$p/share/applications/mimeinfo.cache" ||
    fail "$start: the install did not register the program"
  uninstall
  after=$(state "$p")
  [ "$after" = "$before" ] || fail "$start: the uninstall leaves the prefix other than it was:
$(diff <(echo "$before") <(echo "$after"))"
  echo "$start: given back as it was"
done

# Another package installed after ours into a database that had no cache:
# the caches now serve it, and stay, without our type.
p=$TOP/apres/prefix
mime_type "$p" autre
install_in "$p"
mime_type "$p" tard
update-mime-database "$p/share/mime" >/dev/null 2>&1
uninstall
grep -q 'text/x-tard' "$p/share/mime/globs" 2>/dev/null || fail "the caches of a package installed since are gone"
grep -q carrelune "$p/share/mime/globs" && fail "the caches still type problem files"
[ -e "$p/bin" ] && fail "the uninstall left bin/ behind"
echo "a later package keeps its caches"

# --- A staged install after an install in place -----------------------------------
live=$TOP/vivant
entry_with_cache "$live"
install_in "$live"
live_before=$(state "$live")
mkdir -p "$TOP/ailleurs"
(cd "$TOP/ailleurs" && DESTDIR=etape cmake --install "$build" --prefix "$live") >"$TOP/log" 2>&1 ||
  fail "the staged install failed"
stage=$TOP/ailleurs/etape
[ -x "$stage$live/bin/carrelune" ] || fail "the staged install put no program in $stage$live"
[ "$(state "$live")" = "$live_before" ] || fail "the staged install changed the live prefix"
uninstall
[ "$(state "$live")" = "$live_before" ] || fail "the uninstall of the staged install changed the live prefix:
$(diff <(echo "$live_before") <(state "$live"))"
[ ! -e "$stage" ] || fail "the staged files stay: $(cd "$stage" && find . | head -30)"
[ "$(ls -A "$TOP/ailleurs")" = "" ] || fail "the uninstall left $(ls -A "$TOP/ailleurs") in the folder the staging was in"
echo "the staged install is undone, and the live prefix untouched"
