#!/usr/bin/env bash
# Files the real program replaces or removes, checked on the disk:
#  - Save as onto a name whose snapshots are there without their problem
#    file: a question first, with every file still as it was while it is
#    shown; "Oui", and the copy alone stands under the new name;
#  - a first save beside the old snapshots of its name: the same question,
#    then they are gone, and the next save writes snapshot 1 of the new
#    problem, not 3;
#  - a save once the problem file is gone: a box, no snapshot beside
#    nothing, and closing the window still asks about the work.
#
# Usage: remplacements_e2e.sh PATH_TO_CARRELUNE. Exits 77 (skipped) without a display.
set -u
# shellcheck source=commun.sh
source "$(dirname "$0")/commun.sh"

BIN=${1:?usage: remplacements_e2e.sh PATH_TO_CARRELUNE}
need_display_and_tools xdotool
make_workdir remplacements
write_settings_store

# The N-th item of the Fichier menu (Nouveau, Ouvrir, Imprimer, Enregistrer,
# Corriger, Enregistrer sous, Ajouter un commentaire, Quitter): F10 opens it
# with no item chosen.
menu_fichier() {
  xdotool windowfocus --sync "$WID" || fail "cannot focus the main window"
  xdotool key F10
  menu_open() { alive "the Fichier menu"; [ "$(windows | grep -vc "^$WID ")" -gt 0 ]; }
  poll_until 0.05 menu_open || fail "F10 opened no menu"
  # shellcheck disable=SC2046
  xdotool key $(printf 'Down %.0s' $(seq "$1")) Return || fail "cannot choose item $1 of Fichier"
}

# Types a name in the save dialog, its name field focused.
save_dialog() {
  wait_window "Enregistrer la grille sous :"
  xdotool windowfocus --sync "$BOX" || fail "cannot focus the save dialog"
  ready() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$BOX" ]; }
  poll_until 0.05 ready || fail "the save dialog did not take the focus"
  xdotool key ctrl+a && xdotool type --delay 20 "$1" && xdotool key Return || fail "cannot type the name $1"
  poll_until 0.05 gone "Enregistrer la grille sous :" || fail "the save dialog did not close"
}

listing() { (cd "$PROBS" && ls -A | tr '\n' ' '); }

# Each part starts the program afresh, so that each tells its own fault.

PROBS=$HOME_DIR/Documents/Sudokus/Problemes
mkdir -p "$PROBS"
{
  echo "5i"
  for _ in $(seq 2 81); do echo; done
  printf 'Note\r\n\n'
} >"$PROBS/p.sdq"
printf '5i\n1\n' >"$PROBS/p_1.sdqi"
for n in w z; do
  for i in 1 2; do printf '%s%s\n' "$n" "$i" >"$PROBS/${n}_$i.sdqi"; done
done
cp -a "$PROBS" "$TOP/avant"

# --- 1. Save as onto w, whose snapshots have no problem file ----------------------
start_program "$BIN" "$PROBS/p.sdq"
wait_window "Sudoku : p"
WID=$BOX
menu_fichier 6
answer_box "Renommage du problème"  # "Oui": the old files go once copied
save_dialog w.sdq
wait_window "Des clichés de ce nom existent déjà"
diff -r "$TOP/avant" "$PROBS" >"$TOP/diff.out" 2>&1 ||
  fail "files changed before the question was answered: $(tr '\n' '|' <"$TOP/diff.out")"
answer_box "Des clichés de ce nom existent déjà"
wait_window "Sudoku : w"
[ "$(listing)" = "w.sdq w_1.sdqi z_1.sdqi z_2.sdqi " ] || fail "after Save as the folder holds: $(listing)"
cmp -s "$TOP/avant/p.sdq" "$PROBS/w.sdq" || fail "w.sdq is not p.sdq"
cmp -s "$TOP/avant/p_1.sdqi" "$PROBS/w_1.sdqi" || fail "w_1.sdqi is not p_1.sdqi"
echo "ok: Save as asks before replacing or removing the snapshots of the new name"
stop_program

# --- 2. A first save onto z, beside z's old snapshots -----------------------------
start_program "$BIN"
wait_window Carrelune
WID=$BOX
send_keys 50 "" 7  # the cursor is in cell 0
menu_fichier 4
save_dialog z.sdq
wait_window "Des clichés de ce nom existent déjà"
[ ! -e "$PROBS/z.sdq" ] || fail "z.sdq was written before the question was answered"
answer_box "Des clichés de ce nom existent déjà"
wait_window "Sudoku : z"
poll_until 0.05 test -f "$PROBS/z.sdq" || fail "no z.sdq written"
[ "$(listing)" = "w.sdq w_1.sdqi z.sdq " ] || fail "after the first save the folder holds: $(listing)"
send_keys 50 "" 8  # the cursor is in cell 1, the first open one
menu_fichier 4
poll_until 0.05 test -f "$PROBS/z_1.sdqi" || fail "the next save wrote no z_1.sdqi; the folder holds: $(listing)"
[ "$(sed -n 2p "$PROBS/z_1.sdqi")" = "8" ] || fail "z_1.sdqi does not hold the 8 typed"
[ "$(listing)" = "w.sdq w_1.sdqi z.sdq z_1.sdqi " ] || fail "after the next save the folder holds: $(listing)"
echo "ok: a first save asks about the old snapshots of its name, removes them, and counts from 1"
stop_program

# --- 3. Save once the problem file is gone ---------------------------------------
cp "$TOP/avant/p.sdq" "$PROBS/z.sdq"
start_program "$BIN" "$PROBS/z.sdq"
wait_window "Sudoku : z"
WID=$BOX
rm "$PROBS/z.sdq"
send_keys 50 "" 9  # the cursor is in cell 1, the first open one
menu_fichier 4
answer_box Erreur
[ "$(listing)" = "w.sdq w_1.sdqi z_1.sdqi " ] || fail "a save beside no problem file wrote: $(listing)"
menu_fichier 8  # Quitter
answer_box "Fermeture du problème"  # "Oui": the save it runs cannot write either
answer_box Erreur
sleep 0.3
kill -0 "$PID" 2>/dev/null || fail "the program ended although the work was not saved"
[ "$(listing)" = "w.sdq w_1.sdqi z_1.sdqi " ] || fail "the close wrote: $(listing)"
echo "ok: Save beside a problem file gone writes nothing and the close still asks"
echo "passed: names taken and files gone on the real program"
exit 0
