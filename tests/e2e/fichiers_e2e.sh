#!/usr/bin/env bash
# Problem files on the real program, where a user's work is at stake:
#  - a problem file named on the command line that cannot be read: its error
#    box is drawn with its text and its button (it is not shown from inside
#    the first paint, where it would stay blank);
#  - Fichier > Quitter answered "Oui" while the save cannot write (the
#    problem's folder is gone): the error box, then the window stays open
#    with the digit typed; once the folder is back, the same close saves the
#    digit in a snapshot and the program ends.
#
# Usage: fichiers_e2e.sh PATH_TO_CARRELUNE. Exits 77 (skipped) without a display.
set -u
# shellcheck source=commun.sh
source "$(dirname "$0")/commun.sh"

BIN=${1:?usage: fichiers_e2e.sh PATH_TO_CARRELUNE}
need_display_and_tools xdotool import convert
make_workdir fichiers
write_settings_store

# Dark pixels (text, a button's label) in a box of a window's screenshot:
# columns X..X+W, rows Y..Y+H.
dark_pixels() {
  local shot=$TOP/box.ppm
  import -window "$1" -depth 8 "ppm:$shot" 2>/dev/null || return 1
  convert "$shot" -crop "${4}x${5}+${2}+${3}" +repage -colorspace Gray -threshold 40% \
    -depth 8 txt:- 2>/dev/null | grep -c "gray(0)"
}

# --- 1. An unreadable command-line file: a box with its text and button --------
start_program "$BIN" "$HOME_DIR/absent.sdq"
wait_window Erreur
ERR=$BOX
eval "$(xdotool getwindowgeometry --shell "$ERR")"
text_ink=0 button_ink=0
drawn() {
  alive "the error box to be drawn"
  text_ink=$(dark_pixels "$ERR" 0 0 "$WIDTH" $((HEIGHT / 2))) || return 1
  button_ink=$(dark_pixels "$ERR" 0 $((HEIGHT * 2 / 3)) "$WIDTH" $((HEIGHT / 3))) || return 1
  [ "$text_ink" -ge 40 ] && [ "$button_ink" -ge 10 ]
}
poll_until 0.1 drawn || fail "the error box is not drawn whole: ${text_ink} dark pixels in its upper half \
(its text), ${button_ink} in its lower third (its button)"
answer_window "$ERR"
poll_until 0.05 gone Erreur || fail "the error box did not close on Return"
wait_window Carrelune
stop_program
echo "ok: the error box of an unreadable command-line file has its text and its button"

# --- 2. Closing with "Oui" while the save cannot write --------------------------
PROBS=$HOME_DIR/problemes
mkdir -p "$PROBS"
{
  echo "5i"
  for _ in $(seq 2 81); do echo; done
} >"$PROBS/p.sdq"
start_program "$BIN" "$PROBS/p.sdq"
wait_window "Sudoku : p"
WID=$BOX
eval "$(xdotool getwindowgeometry --shell "$WID")"
GRID_X=31
GRID_Y=$((HEIGHT - 555 + 13))
# The cursor is in the first open cell, cell 1: a 6 there, and the problem
# is changed once it is drawn.
send_keys 50 "" 6
six() { alive "the 6 to be drawn"; [ "$(ink_in_cell 1 "$GRAND")" -ge 50 ]; }
poll_until 0.1 six || fail "the 6 typed in cell 1 is not shown"
mv "$PROBS" "$HOME_DIR/ailleurs" || fail "cannot move the problem folder away"

# Fichier > Quitter: F10 opens Fichier; from its top, Up wraps to the one
# recent file, and once more to Quitter above the separator.
close_from_menu() {
  xdotool windowfocus --sync "$WID" || fail "cannot focus the main window"
  xdotool key F10
  menu_open() { alive "the Fichier menu"; [ "$(windows | grep -vc "^$WID ")" -gt 0 ]; }
  poll_until 0.05 menu_open || fail "F10 opened no menu"
  xdotool key Up Up Return
  wait_window "Fermeture du problème"
  answer_window "$BOX"  # "Oui", the first button, is the default one
}
close_from_menu
wait_window Erreur
ERR=$BOX
answer_window "$ERR"
poll_until 0.05 gone Erreur || fail "the error box did not close on Return"
sleep 0.5
kill -0 "$PID" 2>/dev/null || fail "the program ended although the save wrote nothing"
[ -n "$(window_titled "Sudoku : p")" ] || fail "the main window is gone although the save wrote nothing"
echo "ok: a close whose save fails keeps the window open"

mv "$HOME_DIR/ailleurs" "$PROBS" || fail "cannot move the problem folder back"
close_from_menu
ended() { ! kill -0 "$PID" 2>/dev/null; }
poll_until 0.05 ended || fail "the program did not end once its save could write"
wait "$PID" 2>/dev/null
PID=
[ -f "$PROBS/p_1.sdqi" ] || fail "no snapshot written on the second close"
[ "$(sed -n 2p "$PROBS/p_1.sdqi")" = "6" ] ||
  fail "the snapshot does not hold the 6 typed: $(head -3 "$PROBS/p_1.sdqi" | tr '\n' '|')"
echo "ok: the digit typed is kept and saved by the next close"
echo "passed: problem files on the real program"
exit 0
