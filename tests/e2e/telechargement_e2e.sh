#!/usr/bin/env bash
# The download command in the real program, linked as it ships, with a grid
# loader that throws (named by the user's site table): the exception is the
# loader's, raised in a library the program loaded, and must come back into
# the program as its failure box, not end it. The program then goes on: a
# digit typed in the grid is placed.
#
# Usage: telechargement_e2e.sh PATH_TO_CARRELUNE PATH_TO_THROWING_LOADER PAGE
# Exits 77 (skipped) without a display.
set -u
# shellcheck source=commun.sh
source "$(dirname "$0")/commun.sh"

BIN=${1:?usage: telechargement_e2e.sh CARRELUNE LOADER PAGE}
LOADER=${2:?usage: telechargement_e2e.sh CARRELUNE LOADER PAGE}
PAGE=${3:?usage: telechargement_e2e.sh CARRELUNE LOADER PAGE}
need_display_and_tools xdotool import convert
make_workdir telechargement
write_settings_store
mkdir -p "$HOME_DIR/.carrelune" "$HOME_DIR/Documents"
cp "$PAGE" "$HOME_DIR/page.html"
printf 'signature=<html\ntitre=plante\nlib=%s\n' "$LOADER" >"$HOME_DIR/.carrelune/carrelune.ini"
grep -q '<html' "$HOME_DIR/page.html" || fail "the page $PAGE does not hold the signature"
export CHARGEUR_TEMOIN=$TOP/temoin

start_program "$BIN"
find_main_window

menu_aide 4
wait_other_window "open dialog for the page"
[ "$(xdotool getwindowname "$OTHER")" = "Ouvrir le fichier code source de la page" ] ||
  fail "expected the page's open dialog, saw '$(xdotool getwindowname "$OTHER")'"
choose_file "$HOME_DIR/page.html"

# The loader was called, threw, and the program lives to say so in a box.
called() { alive "the loader to be called"; [ -s "$TOP/temoin" ]; }
poll_until 0.05 called || fail "the loader was never called"
[ "$(cat "$TOP/temoin")" = plante ] || fail "the loader was given the title '$(cat "$TOP/temoin")'"
box() { alive "the failure box"; other_window && [ "$(xdotool getwindowname "$OTHER")" != "Ouvrir le fichier code source de la page" ]; }
poll_until 0.05 box || fail "no failure box; windows: $(windows | tr '\n' '|')"
wait_still "$OTHER" "the failure box"
alive "its failure box to stay"
xdotool windowfocus --sync "$OTHER" && xdotool key Return || fail "cannot answer the failure box"
poll_until 0.05 no_other_window || fail "the failure box did not close"

# The program goes on: a 5 typed in the first cell is placed there.
send_keys 40 "after the failure: " 5
placed() { alive "the digit to be placed"; [ "$(ink_in_cell 0 "$GRAND")" -ge 50 ]; }
poll_until 0.1 placed || fail "the 5 typed after the failure box is not shown in the first cell"
echo "the loader's exception came back as a box, and the program goes on"
