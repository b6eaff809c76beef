#!/usr/bin/env bash
# Fichier > Enregistrer sous on the real program, checked on the disk:
#  - onto one of the problem's own snapshots ("Oui" to delete the old one,
#    "Oui" to overwrite): refused with a box before anything is copied; the
#    problem file and its snapshots are all there as they were, and the
#    window still names the problem;
#  - then onto a new name with "Oui": the copy is whole (problem file with
#    its comment, every snapshot), the old files are gone, no hidden file is
#    left, and the window names the copy.
#
# Usage: enregsous_e2e.sh PATH_TO_CARRELUNE. Exits 77 (skipped) without a display.
set -u
# shellcheck source=commun.sh
source "$(dirname "$0")/commun.sh"

BIN=${1:?usage: enregsous_e2e.sh PATH_TO_CARRELUNE}
need_display_and_tools xdotool
make_workdir enregsous
write_settings_store

PROBS=$HOME_DIR/Documents/Sudokus/Problemes
mkdir -p "$PROBS"
{
  echo "5i"
  for _ in $(seq 2 81); do echo; done
  printf 'Mon commentaire\r\n\n'
} >"$PROBS/x.sdq"
for i in 1 2 3; do
  { echo "5i"; echo "$i"; } >"$PROBS/x_$i.sdqi"
done
cp -a "$PROBS" "$TOP/avant"

# Fichier > Enregistrer sous: F10 opens Fichier with no item chosen; it is
# the sixth item (Nouveau, Ouvrir, Imprimer, Enregistrer, Corriger, ...).
# The save dialog starts in the problem folder with its name field focused.
save_as() {
  xdotool windowfocus --sync "$WID" || fail "cannot focus the main window"
  xdotool key F10
  menu_open() { alive "the Fichier menu"; [ "$(windows | grep -vc "^$WID ")" -gt 0 ]; }
  poll_until 0.05 menu_open || fail "F10 opened no menu"
  xdotool key Down Down Down Down Down Down Return
  answer_box "Renommage du problème"
  wait_window "Enregistrer la grille sous :"
  wait_still "$BOX" "the save dialog"
  xdotool windowfocus --sync "$BOX" || fail "cannot focus the save dialog"
  xdotool key ctrl+a && xdotool type --delay 20 "$1" && xdotool key Return || fail "cannot type the name $1"
  poll_until 0.05 gone "Enregistrer la grille sous :" || fail "the save dialog did not close"
}

start_program "$BIN" "$PROBS/x.sdq"
wait_window "Sudoku : x"
WID=$BOX

# --- 1. Onto its own snapshot: refused, nothing lost ------------------------------
save_as x_2.sdqi
answer_box "Un fichier de ce nom existe déjà"
answer_box carrelune
diff -r "$TOP/avant" "$PROBS" >"$TOP/diff.out" 2>&1 ||
  fail "the problem's files changed: $(tr '\n' '|' <"$TOP/diff.out")"
[ "$(xdotool getwindowname "$WID")" = "Sudoku : x" ] ||
  fail "the window is named '$(xdotool getwindowname "$WID")', not 'Sudoku : x'"
echo "ok: Save as onto its own snapshot is refused and every file is kept"

# --- 2. Onto a new name, deleting the old one: the whole copy ---------------------
save_as w.sdq
poll_until 0.05 test -f "$PROBS/w.sdq" || fail "no w.sdq written"
wait_window "Sudoku : w"
cmp -s "$TOP/avant/x.sdq" "$PROBS/w.sdq" || fail "w.sdq is not x.sdq with its comment"
for i in 1 2 3; do
  cmp -s "$TOP/avant/x_$i.sdqi" "$PROBS/w_$i.sdqi" || fail "w_$i.sdqi is not x_$i.sdqi"
done
left=$(cd "$PROBS" && ls -A | tr '\n' ' ')
[ "$left" = "w.sdq w_1.sdqi w_2.sdqi w_3.sdqi " ] || fail "the problem folder holds: $left"
echo "ok: Save as onto a new name copies everything before the old files go"
echo "passed: Save as on the real program"
exit 0
