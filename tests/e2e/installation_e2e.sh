#!/usr/bin/env bash
# `cmake --install` of the build, twice:
#  - staged: DESTDIR under ROOT/staging, prefix /opt/carrelune. Every file of
#    the installed tree is there and nothing else; the paths written into the
#    files are the prefix's, never DESTDIR's; the desktop entry validates;
#    the file type of problem files reaches the program's entry.
#  - in place: the prefix ROOT/"préfixe à part" (a blank and an accent),
#    which the workbench test of the installed files then uses for real.
#
# Usage: installation_e2e.sh BUILD_DIR ROOT
set -u
build=${1:?usage: installation_e2e.sh BUILD_DIR ROOT}
root=${2:?usage: installation_e2e.sh BUILD_DIR ROOT}
fail() { echo "FAILED: $*"; exit 1; }
for t in cmake desktop-file-validate update-mime-database gio nm file identify; do
  command -v "$t" >/dev/null || fail "$t is not installed (scripts/setup installs it)"
done

rm -rf "$root"
mkdir -p "$root" || fail "cannot create $root"

# --- Staged ------------------------------------------------------------------
stage=$root/staging
prefix=/opt/carrelune
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$root/staged.log" 2>&1 ||
  { cat "$root/staged.log"; fail "the staged install failed"; }
p=$stage$prefix

expected="bin/carrelune
lib/carrelune/liblirenot.so
share/applications/carrelune.desktop
share/carrelune/Images/Carrelune.png
share/carrelune/Images/clavier.png
share/carrelune/Images/copyleft.png
share/carrelune/Images/ecran-principal.png
share/carrelune/Images/menu-aide.png
share/carrelune/Images/menu-edition.png
share/carrelune/Images/menu-fichier.png
share/carrelune/Images/menu-jeu.png
share/carrelune/Images/menu-reprise.png
share/carrelune/Images/ntuples.png
share/carrelune/Images/preferences.png
share/carrelune/Mode_d_emploi_sudoku.html
share/carrelune/carrelune.ini
share/icons/hicolor/128x128/apps/carrelune.png
share/icons/hicolor/256x256/apps/carrelune.png
share/icons/hicolor/48x48/apps/carrelune.png
share/mime/packages/carrelune.xml"
found=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$(printf '%s\n' "$expected" | sed "s|^|${prefix#/}/|" | LC_ALL=C sort)" ] ||
  fail "installed tree differs from the expected one:
$(diff <(printf '%s\n' "$expected" | sed "s|^|${prefix#/}/|" | LC_ALL=C sort) <(echo "$found"))"

[ -x "$p/bin/carrelune" ] || fail "the program is not executable"
file -L "$p/bin/carrelune" | grep -q ELF || fail "bin/carrelune is not a program"
[ "$(nm -D --defined-only "$p/lib/carrelune/liblirenot.so" | awk '$2 == "T" {print $3}')" = gridLoading ] ||
  fail "the installed library does not export gridLoading alone"
# Installed, the program finds every library it links, none from the build.
ldd "$p/bin/carrelune" | grep -q 'not found' && fail "the installed program lacks a library: $(ldd "$p/bin/carrelune")"
readelf -d "$p/bin/carrelune" | grep -qF "$build" && fail "the installed program searches the build folder"
# The program finds the library through the site table only.
if readelf -d "$p/bin/carrelune" | grep -q lirenot; then fail "the program links the grid loader"; fi
grep -rqa -- "$stage" "$p" && fail "an installed file names the staging folder"

# The site table: three records, each naming the library where it will be.
[ "$(grep -c "^lib=$prefix/lib/carrelune/liblirenot.so\$" "$p/share/carrelune/carrelune.ini")" = 3 ] ||
  fail "the site table does not name $prefix/lib/carrelune/liblirenot.so three times:
$(cat "$p/share/carrelune/carrelune.ini")"

# Pictures of their sizes.
size() { identify -format '%m %wx%h' "$1" 2>/dev/null; }
[ "$(size "$p/share/carrelune/Images/Carrelune.png")" = "PNG 48x48" ] || fail "Carrelune.png is no 48x48 PNG"
[ "$(size "$p/share/carrelune/Images/copyleft.png")" = "PNG 50x50" ] || fail "copyleft.png is no 50x50 PNG"
for n in 48 128 256; do
  [ "$(size "$p/share/icons/hicolor/${n}x$n/apps/carrelune.png")" = "PNG ${n}x$n" ] || fail "icon $n is wrong"
done

# The manual: every picture it shows is installed beside it, and it is French
# HTML in UTF-8.
manual=$p/share/carrelune/Mode_d_emploi_sudoku.html
grep -q '<html lang="fr"' "$manual" || fail "the manual is not marked French"
grep -qi 'charset="\?utf-8' "$manual" || fail "the manual does not say it is UTF-8"
iconv -f UTF-8 -t UTF-8 "$manual" >/dev/null 2>&1 || fail "the manual is not UTF-8"
imgs=$(grep -o 'src="[^"]*"' "$manual" | sed 's/^src="//; s/"$//' | sort -u)
[ -n "$imgs" ] || fail "the manual shows no picture"
for i in $imgs; do
  case $i in Images/*) ;; *) fail "the manual shows $i, not from its Images folder" ;; esac
  [ -f "$p/share/carrelune/$i" ] || fail "the manual shows $i, which is not installed"
done

# The desktop entry: valid, French, starting the installed program with the
# file it is given, for problem files.
entry=$p/share/applications/carrelune.desktop
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
grep -qx "Exec=$prefix/bin/carrelune %f" "$entry" || fail "Exec does not start $prefix/bin/carrelune: $(grep ^Exec "$entry")"
grep -qx 'Categories=Game;LogicGame;' "$entry" || fail "Categories"
grep -qx 'Icon=carrelune' "$entry" || fail "Icon"
grep -qx 'MimeType=application/x-carrelune-probleme;' "$entry" || fail "MimeType"

# The file type: a database built from the installed XML knows *.sdq.
cp -r "$p/share" "$root/share-typee"
update-mime-database "$root/share-typee/mime" >/dev/null 2>&1 || fail "update-mime-database rejects the file type"
grep -qx 'application/x-carrelune-probleme:\*\.sdq' "$root/share-typee/mime/globs" ||
  fail "*.sdq is not the problem file type: $(cat "$root/share-typee/mime/globs")"

# --- In place, under a prefix with a blank and an accent ----------------------
place="$root/préfixe à part"
cmake --install "$build" --prefix "$place" >"$root/place.log" 2>&1 ||
  { cat "$root/place.log"; fail "the install in place failed"; }
# The files written at install time are in the manifest, like the others.
for f in share/carrelune/carrelune.ini share/applications/carrelune.desktop bin/carrelune; do
  grep -qxF "$place/$f" "$build/install_manifest.txt" || fail "$f is not in the install manifest"
done
grep -qx "lib=$place/lib/carrelune/liblirenot.so" "$place/share/carrelune/carrelune.ini" ||
  fail "the site table in place does not name its library"
out=$(desktop-file-validate "$place/share/applications/carrelune.desktop" 2>&1) ||
  fail "desktop-file-validate (prefix with a blank): $out"
grep -qx "Exec=\"$place/bin/carrelune\" %f" "$place/share/applications/carrelune.desktop" ||
  fail "the path with a blank is not quoted: $(grep ^Exec "$place/share/applications/carrelune.desktop")"
# Installed in place, the desktop's type database is brought up to date, and
# a desktop that reads this prefix takes a problem file for what it is and
# opens it with the program (the program must exist for the desktop to
# offer it, hence this check here and not on the staged tree).
grep -q 'x-carrelune-probleme' "$place/share/mime/globs" 2>/dev/null ||
  fail "the install in place did not update its type database"
mkdir -p "$root/home"
printf '5i\n' >"$root/home/essai.sdq"
desktop() {
  env HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_DATA_DIRS="$place/share:/usr/share" "$@"
}
type=$(desktop gio info -a standard::content-type "$root/home/essai.sdq" 2>&1 | sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-carrelune-probleme ] || fail "a problem file is of type '$type'"
apps=$(desktop gio mime application/x-carrelune-probleme 2>&1)
echo "$apps" | grep -q 'carrelune.desktop' || fail "no program opens a problem file: $apps"
echo "installed tree checked"
