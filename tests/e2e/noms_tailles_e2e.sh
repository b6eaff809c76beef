#!/usr/bin/env bash
# Names and sizes that no outside input may stretch, on the real program:
#  - a settings store whose recent files hold an entry that no file can have
#    (2,600 wide letters), a name that turns round (U+202E) and a long one:
#    the start says which entry it dropped, and the Fichier menu opens, no
#    wider than the screen, with the program still running;
#  - a sparse problem file of 1 GiB named on the command line: the error box
#    comes at once, and the program took no memory of the file's size;
#  - the user's hidden files that look like temporaries (.reg.xml.backup,
#    .lundi.sdq.backup, .lundi.sdq.2024ab) stay through a start, a listing of
#    the problem and a save, while a temporary of the program's own, stale,
#    left by a write of another file of the folder, goes.
#
# Usage: noms_tailles_e2e.sh PATH_TO_CARRELUNE. Exits 77 (skipped) without a display.
set -u
# shellcheck source=commun.sh
source "$(dirname "$0")/commun.sh"

BIN=${1:?usage: noms_tailles_e2e.sh PATH_TO_CARRELUNE}
need_display_and_tools xdotool import convert python3 truncate
make_workdir noms-tailles
write_settings_store
REG=$CONFIG/carrelune/reg.xml

# Sets recent entry N of the store to the text $2 (XML-escaped as needed).
set_recent() {
  python3 - "$REG" "$1" "$2" <<'PY' || fail "cannot edit the settings store"
import sys
path, n, value = sys.argv[1], sys.argv[2], sys.argv[3]
text = open(path, encoding="utf-8").read()
old = '<Value Name="MRU%s" Type="2"></Value>' % n
assert old in text, old
open(path, "w", encoding="utf-8").write(text.replace(old, '<Value Name="MRU%s" Type="2">%s</Value>' % (n, value)))
PY
}

# The peak memory of the program so far, in KiB.
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$PID/status"; }

# --- 1. Recent files no file can have, or too wide to show ----------------------
WIDE=$(python3 -c 'print("\uff37" * 2600)')
LONG=$(python3 -c 'print("\uff37" * 83)')
TURNED=$(printf '\xe2\x80\xaegnp')
printf '5i\n' >"$HOME_DIR/$TURNED.sdq"
set_recent 0 "/tmp/$WIDE.sdq"
set_recent 1 "$HOME_DIR/$TURNED.sdq"
set_recent 2 "/tmp/$LONG.sdq"
cp "$REG" "$TOP/reg.edited"
start_program "$BIN"
# The start tells which entry it dropped, in the program's message box.
wait_window carrelune
answer_window "$BOX"
poll_until 0.05 gone carrelune || fail "the message box did not close on Return"
find_main_window
xdotool windowfocus --sync "$WID" || fail "cannot focus the main window"
xdotool key F10
menu_open() { alive "the Fichier menu"; [ "$(windows | grep -vc "^$WID ")" -gt 0 ]; }
poll_until 0.05 menu_open || fail "F10 opened no menu"
sleep 1
kill -0 "$PID" 2>/dev/null || fail "the program ended when the Fichier menu opened"
for w in $(windows | grep -v "^$WID " | cut -d' ' -f1); do
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" -le 1280 ] || fail "the Fichier menu is ${WIDTH} pixels wide, wider than the screen"
done
import -window root "$TOP/menu.png" 2>/dev/null
xdotool key Escape
sleep 0.3
kill -0 "$PID" 2>/dev/null || fail "the program ended after the Fichier menu"
cmp -s "$REG" "$TOP/reg.edited" || fail "the start rewrote the settings store"
stop_program
echo "ok: a recent entry no file can have is dropped, and the Fichier menu opens no wider than the screen"

# --- 2. A sparse problem file of 1 GiB on the command line -----------------------
write_settings_store
truncate -s 1G "$HOME_DIR/giga.sdq" || fail "cannot make a sparse file"
start_program "$BIN" "$HOME_DIR/giga.sdq"
wait_window Erreur
[ "$(peak_kib)" -lt 262144 ] || fail "the program took $(peak_kib) KiB for a file it refuses"
answer_window "$BOX"
poll_until 0.05 gone Erreur || fail "the error box did not close on Return"
wait_window Carrelune
stop_program
rm -f "$HOME_DIR/giga.sdq"
echo "ok: a 1 GiB problem file is refused at once"

# --- 3. The user's look-alike files stay; the program's stale temporary goes -----
write_settings_store
PROBS=$HOME_DIR/problemes
mkdir -p "$PROBS"
{
  echo "5i"
  for _ in $(seq 2 81); do echo; done
} >"$PROBS/lundi.sdq"
for f in "$PROBS/.lundi.sdq.backup" "$PROBS/.lundi.sdq.2024ab" "$PROBS/.lundi_1.sdqi.backup" \
  "$CONFIG/carrelune/.reg.xml.backup" "$CONFIG/carrelune/.reg.xml.a1b2c3"; do
  echo "à moi" >"$f"
done
STALE=$PROBS/.q.sdq.carrelune-tmp-Ab12Cd
echo "5i" >"$STALE"
touch -d "1 hour ago" "$PROBS"/.??* "$CONFIG"/carrelune/.??*
start_program "$BIN" "$PROBS/lundi.sdq"
wait_window "Sudoku : lundi"
WID=$BOX
send_keys 50 "" 6
sleep 0.3
# Fichier > Quitter, "Oui": the close saves the 6 in a snapshot.
xdotool windowfocus --sync "$WID" || fail "cannot focus the main window"
xdotool key F10
poll_until 0.05 menu_open || fail "F10 opened no menu"
xdotool key Up Up Return
wait_window "Fermeture du problème"
answer_window "$BOX"
ended() { ! kill -0 "$PID" 2>/dev/null; }
poll_until 0.05 ended || fail "the program did not end once its save was written"
wait "$PID" 2>/dev/null
PID=
[ "$(sed -n 2p "$PROBS/lundi_1.sdqi" 2>/dev/null)" = "6" ] || fail "no snapshot holds the 6 typed"
for f in "$PROBS/.lundi.sdq.backup" "$PROBS/.lundi.sdq.2024ab" "$PROBS/.lundi_1.sdqi.backup" \
  "$CONFIG/carrelune/.reg.xml.backup" "$CONFIG/carrelune/.reg.xml.a1b2c3"; do
  [ "$(cat "$f" 2>/dev/null)" = "à moi" ] || fail "the user's file $f was removed or changed"
done
[ ! -e "$STALE" ] || fail "the program's stale temporary of another file stayed: $STALE"
echo "ok: the user's look-alike files stay; the program's stale temporary goes"
echo "passed: names and sizes on the real program"
exit 0
