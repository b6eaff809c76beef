#!/usr/bin/env bash
# Typing into the grid of the real program: digits, candidates, arrows, the
# erase keys, the exclude and stroke keys and Tab, sent by xdotool to the
# program under the test run's X server, and checked cell by cell on
# screenshots of its window.
#
# The settings store is written beforehand, so that this is a later start
# (no first-run box) whose key codes are those of the server's US keyboard:
# the top-row 4 and 6 are 52 and 54 there.
#
# Usage: saisie_e2e.sh PATH_TO_CARRELUNE. Exits 77 (skipped) without a display.
set -u
# shellcheck source=commun.sh
source "$(dirname "$0")/commun.sh"

BIN=${1:?usage: saisie_e2e.sh PATH_TO_CARRELUNE}
need_display_and_tools xdotool import convert awk
make_workdir saisie
write_settings_store
start_program "$BIN"
find_main_window

# --- Reading the grid on a screenshot -------------------------------------------
PANEL=$TOP/panel.txt

# The grid panel of a fresh screenshot as plain text: P3, 495 x 495.
grab() {
  screenshot || return 1
  convert "$SHOT" -crop "495x495+$GRID_X+$GRID_Y" +repage -depth 8 -compress none "ppm:$PANEL" 2>/dev/null
}

# What the cells should show, one line a cell; unlisted cells are white.
#   N big RRGGBB           one placed digit in that colour
#   N small RRGGBB DIGITS  candidates in that colour, each at its own place
#   N bar X Y H            the cursor bar, black, H pixels from (X, Y)
#   N stroke               the red stroke across the upper left corner
# Prints the faults found, nothing when the panel matches.
faults() {
  awk -v want="$1" -v starts="${CELL_STARTS[*]}" -v xs="${CAND_X[*]}" -v ys="${CAND_Y[*]}" \
    -v cell="$CELL" '
    function hexa(r, g, b) { return sprintf("%02X%02X%02X", r, g, b) }
    BEGIN {
      split(starts, start, " ")
      split(xs, px, " ")
      split(ys, py, " ")
      n = split(want, lines, "\n")
      for (i = 1; i <= n; i++) {
        k = split(lines[i], f, " ")
        if (k == 0) continue
        c = f[1]
        if (f[2] == "big") { kind[c] = "big"; colour[c] = f[3] }
        else if (f[2] == "small") { kind[c] = "small"; colour[c] = f[3]; digits[c] = f[4] }
        else if (f[2] == "bar") { bx[c] = f[3]; by[c] = f[4]; bh[c] = f[5] }
        else if (f[2] == "stroke") stroke[c] = 1
      }
      t = 0
    }
    NR == 1 && $1 != "P3" { print "panel is not a plain PPM"; exit }
    {
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^#/) break
        tok[t++] = $i
      }
    }
    END {
      if (tok[1] != 495 || tok[2] != 495) { print "panel is " tok[1] "x" tok[2]; exit }
      base = 4
      shown = 0
      for (c = 0; c <= 80; c++) {
        x0 = start[c % 9 + 1]; y0 = start[int(c / 9) + 1]
        barn = 0; big = 0; red = 0; delete cnt; bad = 0
        for (y = 0; y < cell; y++) for (x = 0; x < cell; x++) {
          i = base + 3 * ((y0 + y) * 495 + x0 + x)
          p = hexa(tok[i], tok[i + 1], tok[i + 2])
          if (p == "FFFFFF") continue
          if (p == "000000" && (c in bx) && x == bx[c] && y >= by[c] && y < by[c] + bh[c]) { barn++; continue }
          if (p == "FF0000" && (c in stroke) && x < 26 && y < 26 && x + y >= 23 && x + y <= 27) { red++; continue }
          if (kind[c] == "big" && x >= 14 && x < 40 && y >= 2 && y < 50) { if (p == colour[c]) big++; continue }
          inplace = 0
          if (kind[c] == "small")
            for (d = 1; d <= 9; d++)
              if (index(digits[c], d) && x >= px[d] && x < px[d] + 11 && y >= py[d] && y < py[d] + 16) {
                inplace = d
                break
              }
          if (inplace) { if (p == colour[c]) cnt[inplace]++; continue }
          if (!bad++ && shown < 12) { print "cell " c " (" x "," y "): unexpected " p; shown++ }
        }
        if ((c in bx) && barn != bh[c]) print "cell " c ": cursor bar at " bx[c] "," by[c] " has " barn " of " bh[c] " black pixels"
        if ((c in stroke) && red < 20) print "cell " c ": no red stroke (" red " pixels)"
        if (kind[c] == "big" && big < 20) print "cell " c ": no digit in " colour[c] " where the big digit goes"
        if (kind[c] == "small")
          for (d = 1; d <= 9; d++)
            if (index(digits[c], d) && cnt[d] < 5) print "cell " c ": candidate " d " not drawn in " colour[c]
      }
    }' "$PANEL"
}

STEP=0

# One look at the grid for type_then_expect; LAST keeps what was wrong.
grid_shows() {
  alive "step $STEP ($1)"
  if grab; then
    LAST=$(faults "$2")
    [ -z "$LAST" ]
  else
    LAST="no screenshot"
    return 1
  fi
}

# Sends keys to the focused window, then waits until the grid shows `want`.
type_then_expect() {
  local what=$1 want=$2
  shift 2
  STEP=$((STEP + 1))
  send_keys 40 "step $STEP ($what): " "$@"
  if ! poll_until 0.1 grid_shows "$what" "$want"; then
    cp "$SHOT" "./saisie-step$STEP-failed.ppm" 2>/dev/null
    fail "step $STEP ($what), keys $*: the grid is not as expected after ${WAIT} s" \
      "(screenshot kept in ./saisie-step$STEP-failed.ppm):"$'\n'"$LAST"
  fi
  echo "ok: $what"
}

# --- The keys ---------------------------------------------------------------------
# After start the cursor stands in the middle of the empty cell 0.
type_then_expect "start: cursor in cell 0" "0 bar 26 2 44"

type_then_expect "a digit is placed in the current cell" "
0 big $GRAND
0 bar 43 2 44" 5

type_then_expect "Tab, then three candidates" "
0 big $GRAND
1 small $PETIT 129
1 bar 46 32 18" Tab 1 2 9

type_then_expect "backspace erases 9; up and left move the bar" "
0 big $GRAND
1 small $PETIT 12
1 bar 19 17 18" BackSpace Up Left

type_then_expect "X excludes 4, which can no longer be typed; 6 and 4 are the top-row keys" "
0 big $GRAND
1 small $PETIT 12
3 big $GRAND
3 bar 43 2 44" Tab Tab x 4 4 6

type_then_expect "left, then delete erases the placed digit; slash strikes the cell" "
0 big $GRAND
1 small $PETIT 12
3 stroke
3 bar 26 2 44" Left Delete slash

type_then_expect "Shift+Tab goes back one cell, a digit typed there" "
0 big $GRAND
1 small $PETIT 12
2 big $GRAND
2 bar 43 2 44
3 stroke" shift+Tab 8

# Cell 3 took no 4 after the exclusion: type 4 elsewhere to see that the key
# itself works.
type_then_expect "the 4 of the top row types a 4 in another cell" "
0 big $GRAND
1 small $PETIT 12
2 small $PETIT 48
2 bar 19 17 18
3 stroke" 4

type_then_expect "Shift+1 types 1 and the keypad 7 types 7; the redraw removes the stroke" "
0 big $GRAND
1 small $PETIT 12
2 small $PETIT 48
3 small $PETIT 17
3 bar 19 32 18" Tab shift+1 KP_7

# --- The Edit menu ------------------------------------------------------------------
# No problem file has been read or written, so Edition is disabled: F10 opens
# the menu bar on Fichier, and Right passes over the disabled menus to Aide.
xdotool windowfocus --sync "$WID"
before=$(cat "$PANEL")
popups() { windows | cut -d' ' -f1 | grep -v "^$WID\$"; }
menu_open() { alive "the menu to open"; [ -n "$(popups)" ]; }
# Sets x to the left edge of the open menu, once it is not the first one.
other_menu_open() {
  local pop
  pop=$(popups | head -1)
  x=
  [ -n "$pop" ] && x=$(xdotool getwindowgeometry --shell "$pop" 2>/dev/null | sed -n 's/^X=//p')
  [ -n "$x" ] && [ "$x" != "$first_x" ]
}
no_menu_open() { [ -z "$(popups)" ]; }

xdotool key F10
poll_until 0.05 menu_open || fail "F10 opened no menu"
first_x=$(xdotool getwindowgeometry --shell "$(popups | head -1)" | sed -n 's/^X=//p')
xdotool key Right
poll_until 0.05 other_menu_open || fail "Right on the open Fichier menu opened no other menu"
# Edition's title is the second, right after Fichier; Aide's stands past the
# three disabled titles.
[ $((x - WIN_X)) -gt 150 ] ||
  fail "Right from Fichier opened the menu at x $((x - WIN_X)) of the window: Edition is not disabled"
xdotool key Escape
sleep 0.2
[ -n "$(popups)" ] && xdotool key Escape
poll_until 0.05 no_menu_open || fail "Escape did not close the menu"
grab || fail "no screenshot after the menu"
[ "$(cat "$PANEL")" = "$before" ] || fail "the keys sent to the menu changed the grid"
echo "ok: Edition is disabled: F10 then Right skips it"

# The keys reach the grid again once the menu is closed.
type_then_expect "typing goes on after the menu" "
0 big $GRAND
1 small $PETIT 12
2 small $PETIT 48
3 small $PETIT 137
3 bar 46 2 18" 3

store_unchanged || fail "typing rewrote the settings store"
echo "passed: typing into the grid"
exit 0
