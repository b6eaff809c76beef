#!/usr/bin/env bash
# `cmake --install` of the build, twice:
#  - staged: DESTDIR under ROOT/staging, prefix /opt/carrelune. Every file of
#    the installed tree is there and nothing else; the paths written into the
#    files are the prefix's, never DESTDIR's; the desktop entry validates;
#    the file type of problem files reaches the program's entry.
#  - in place: the prefix ROOT/"préfixe à part" (a blank and an accent),
#    which the workbench test of the installed files then uses for real.
#  - then uninstalled, from a prefix that held other files before: the
#    prefix's file list is as before, and problem files are no longer the
#    program's.
#  - the installed program, started in a fresh HOME with no support folder,
#    downloads a saved page through the installed site table and library
#    and shows the installed pictures in its about box: no copy step. This
#    part needs a display (the rest does not); without one it exits 77.
#
# Usage: installation_e2e.sh BUILD_DIR ROOT PAGE_FIXTURES
set -u
build=${1:?usage: installation_e2e.sh BUILD_DIR ROOT}
root=${2:?usage: installation_e2e.sh BUILD_DIR ROOT}
pages=${3:?usage: installation_e2e.sh BUILD_DIR ROOT PAGE_FIXTURES}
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

# --- Uninstalled, leaving the prefix as it was ------------------------------------
# A prefix like /usr/local: an empty bin/, and another program's entry whose
# type database is built.
u="$root/désinstallé"
mkdir -p "$u/bin" "$u/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Autre\nExec=autre %%f\nMimeType=text/x-autre;\n' \
  >"$u/share/applications/autre.desktop"
update-desktop-database -q "$u/share/applications" || fail "update-desktop-database"
listing() { (cd "$u" && find . | LC_ALL=C sort); }
before=$(listing)
cache_before=$(cat "$u/share/applications/mimeinfo.cache")
cmake --install "$build" --prefix "$u" >"$root/u.log" 2>&1 || { cat "$root/u.log"; fail "the install to be uninstalled failed"; }
[ -x "$u/bin/carrelune" ] && grep -q carrelune "$u/share/applications/mimeinfo.cache" ||
  fail "the install to be uninstalled did not register the program"
cmake --build "$build" --target uninstall >"$root/uninstall.log" 2>&1 || { cat "$root/uninstall.log"; fail "the uninstall failed"; }
after=$(listing)
[ "$after" = "$before" ] || fail "the uninstall leaves the prefix other than it was:
$(diff <(echo "$before") <(echo "$after"))"
[ "$(cat "$u/share/applications/mimeinfo.cache")" = "$cache_before" ] ||
  fail "the desktop database still names the program: $(cat "$u/share/applications/mimeinfo.cache")"
type=$(env HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_DATA_DIRS="$u/share:/usr/share" \
  gio info -a standard::content-type "$root/home/essai.sdq" 2>&1 | sed -n 's/^ *standard::content-type: //p')
[ "$type" != application/x-carrelune-probleme ] || fail "a problem file is still typed as the program's"
echo "uninstalled"

# --- The installed program in a fresh HOME --------------------------------------------
# shellcheck source=commun.sh
source "$(dirname "$0")/commun.sh"
need_display_and_tools xdotool import convert compare
make_workdir installe
write_settings_store
mkdir -p "$HOME_DIR/Documents/Sudokus/Problemes"
cp "$pages/esudoku.html" "$HOME_DIR/page.html"
start_program "$place/bin/carrelune"
find_main_window

menu_aide 4
wait_other_window "open dialog for the page"
choose_file "$HOME_DIR/page.html"
# The save dialog proposes the page's name; Return saves it there.
wait_window "Enregistrer la grille sous :"
wait_still "$BOX" "the save dialog"
xdotool windowfocus --sync "$BOX" && xdotool key Return || fail "cannot answer the save dialog"
saved=$HOME_DIR/Documents/Sudokus/Problemes/e-sudoku-4521.sdq
grille=530070000600195000098000060800060003400803001700020006060000280000419005000080079
expected=$(for ((n = 0; n < 81; n++)); do c=${grille:n:1}; [ "$c" = 0 ] && echo || echo "${c}i"; done)
saved_whole() { alive "the download to be saved"; [ -f "$saved" ] && [ "$(cat "$saved")" = "$expected" ]; }
poll_until 0.1 saved_whole || fail "the downloaded grid was not saved as $saved: $(ls "$(dirname "$saved")")"

# The about box: the installed pictures at their places, where the box is
# otherwise plain.
poll_until 0.05 no_other_window || fail "the save dialog did not close"
menu_aide 5
wait_window "A propos de Carrelune"
# Its texts are drawn 300 ms after it is shown, all at once: the box is
# whole once its red title is there and it stands still.
shot=$TOP/apropos.png
titled() {
  alive "the about box's texts"
  import -window "$BOX" "png:$shot" 2>/dev/null &&
    [ "$(convert "$shot" -crop 200x40+185+14 +repage -fill black +opaque '#FF0000' -format '%[fx:mean*w*h]' info: 2>/dev/null |
      cut -d. -f1)" -ge 50 ]
}
poll_until 0.1 titled || fail "the about box's title was never drawn"
wait_still "$BOX" "the about box"
import -window "$BOX" "png:$shot" 2>/dev/null || fail "no screenshot of the about box"
bg=$(convert "$shot" -format '%[pixel:p{5,120}]' info:)
# The number of pixels in the place WxH+X+Y that differ from the picture
# drawn on the plain box (its transparent parts show the box), and from the
# plain box itself.
picture_at() {
  convert "$shot" -crop "$2" +repage "png:$TOP/place.png" &&
    convert "$TOP/place.png" -fill "$bg" -colorize 100 "png:$TOP/plain.png" &&
    convert "$TOP/plain.png" "$1" -composite "png:$TOP/expected.png" || return 1
  # compare's status says whether the pictures differ: its count is what tells.
  off=$(compare -metric AE -fuzz 8% "$TOP/place.png" "$TOP/expected.png" null: 2>&1)
  ink=$(compare -metric AE -fuzz 8% "$TOP/place.png" "$TOP/plain.png" null: 2>&1)
  return 0
}
images=$place/share/carrelune/Images
picture_at "$images/Carrelune.png" 48x48+26+16 || fail "cannot read the logo's place"
[ "$off" -eq 0 ] && [ "$ink" -ge 1000 ] || fail "the logo is not shown: $off pixels differ from it, $ink from the plain box"
picture_at "$images/copyleft.png" 50x50+19+197 || fail "cannot read the copyleft's place"
[ "$off" -eq 0 ] && [ "$ink" -ge 1000 ] || fail "the copyleft sign is not shown: $off pixels differ from it, $ink from the plain box"
xdotool windowfocus --sync "$BOX" && xdotool key Return
[ ! -e "$HOME_DIR/.carrelune" ] || fail "the program made a support folder: $(ls -R "$HOME_DIR/.carrelune")"
echo "the installed program downloads and shows its pictures from its own files"
