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

BIN=${1:?usage: saisie_e2e.sh PATH_TO_CARRELUNE}
WAIT=10  # seconds: every wait for the program is bounded by this

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIPPED: no DISPLAY"
  exit 77
fi
for t in xdotool import convert awk; do
  if ! command -v "$t" >/dev/null; then
    echo "FAILED: $t is not installed (scripts/setup installs it)"
    exit 1
  fi
done

TOP=$(mktemp -d /tmp/carrelune-saisie-XXXXXX)
PID=
cleanup() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
  fi
  rm -rf "$TOP"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  if [ -s "$TOP/program.out" ]; then
    echo "program output:"
    sed 's/^/  /' "$TOP/program.out"
  fi
  exit 1
}

# --- The settings store ------------------------------------------------------
HOME_DIR=$TOP/home
CONFIG=$TOP/config
mkdir -p "$HOME_DIR" "$CONFIG/carrelune"

val() { printf '        <Value Name="%s" Type="%s">%s</Value>\n' "$1" "$2" "$3"; }
touche() { printf '          <Value Name="%s" Type="1">%s</Value>\n' "$1" "$2"; }
{
  echo '<?xml version="1.0" encoding="utf-8"?>'
  echo '<XMLReg>'
  echo '  <Key Name="HKEY_CURRENT_USER">'
  echo '    <Key Name="Software">'
  echo '      <Key Name="CarreluneLaz">'
  val CheminDefaut 2 ""
  val CouleurGrand 1 32768
  val CouleurPetit 1 16711680
  val CouleurFixe 1 0
  val CouleurSurbrillance 1 255
  val CouleurTuple1 1 65280
  val CouleurNonTuple 1 8487297
  val CouleurTuple2 1 42495
  val CouleurTuple3 1 16776960
  val CouleurTuple4 1 16711935
  val CouleurHorsJeu 1 0
  val DimCase 1 52
  val TailleHorizontaleForm 1 551
  val TailleVerticaleForm 1 555
  val DimBord 1 3
  val DimBordRight 1 2
  val DimEtroit 1 2
  val DimLarge 1 5
  val NomPoliceGrand 2 "DejaVu Sans Mono"
  val NomPolicePetit 2 "DejaVu Sans Mono"
  val TaillePolicepetit 1 12
  val TaillePoliceGrand 1 30
  val BoldPetit 1 1
  val BoldGrand 1 0
  val SizeXPetitChiffre 1 7
  val SizeYPetitChiffre 1 16
  val SizeXGrandChiffre 1 22
  val SizeYGrandChiffre 1 45
  i=1; for x in 5 20 35 5 20 35 5 20 35; do val "PosXChiffre$i" 1 "$x"; i=$((i + 1)); done
  i=1; for y in 2 2 2 18 18 18 36 36 36; do val "PosYChiffre$i" 1 "$y"; i=$((i + 1)); done
  val CntrXPetitChiffreG 1 8
  val CntrXPetitChiffreM 1 23
  val CntrXPetitChiffreD 1 38
  i=0; for x in 3 19 35 46; do val "PosXPetitCurs$i" 1 "$x"; i=$((i + 1)); done
  i=0; for y in 2 17 32; do val "PosYPetitCurs$i" 1 "$y"; i=$((i + 1)); done
  val PosXGrandChiffre 1 14
  val PosYGrandChiffre 1 2
  val CntrXGrandChiffre 1 26
  val PosXGrandCurs0 1 7
  val PosXGrandCurs1 1 43
  val PosYGrandCurs 1 2
  val HauteurGrandCurs 1 44
  val HauteurPetitCurs 1 18
  for i in 0 1 2 3 4 5; do val "MRU$i" 2 ""; done
  val VerifSequentiels 1 1
  val AffLettresChiffres 1 0
  val EspaceLettreGrille 1 1
  val PrtLargeurTotale 1 1023
  val PrtTraitEpais 1 9
  val PrtTraitFin 1 4
  val PrtLargeurCase 1 107
  val PrtPolice 2 "DejaVu Sans Mono"
  val PrtFont_Taille_Pb 1 16
  val PrtFont_Taille_Petit 1 11
  val PrtFont_Taille_Grand 1 36
  val PrtMargeHaute 1 660
  val PrtTop_Nom_Pb 1 514
  echo '        <Key Name="Touches">'
  touche Touchebksp 8
  touche Touchetab 9
  touche Toucheflgch 37
  touche Toucheflht 38
  touche Touchefldr 39
  touche Toucheflbas 40
  touche Touchesuppr 46
  for d in 0 1 2 3 4 5 6 7 8 9; do touche "Touche$d" $((48 + d)); done
  for d in 0 1 2 3 4 5 6 7 8 9; do touche "Touchepad$d" $((96 + d)); done
  touche Touchepluspad 107
  touche Touchemoinspad 109
  touche Toucheslashpad 111
  touche Toucheplus 187
  touche ToucheSlash 191
  touche ToucheN_Tuples 186
  touche ToucheSurbrillance 148
  touche ToucheBidon 253
  touche ToucheSupprPad 110
  touche ToucheX 88
  echo '        </Key>'
  echo '      </Key>'
  echo '    </Key>'
  echo '  </Key>'
  echo '</XMLReg>'
} >"$CONFIG/carrelune/reg.xml"
cp "$CONFIG/carrelune/reg.xml" "$TOP/reg.before"

# --- The program and its window -----------------------------------------------
(cd "$HOME_DIR" && exec env HOME="$HOME_DIR" XDG_CONFIG_HOME="$CONFIG" "$BIN" </dev/null \
  >"$TOP/program.out" 2>&1) &
PID=$!

# Visible top-level windows of the program, one "id title" a line.
windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
    printf '%s %s\n' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"
  done
}

alive() { kill -0 "$PID" 2>/dev/null || fail "the program ended while waiting for $1"; }

deadline() { echo $(($(date +%s) + WAIT)); }

WID=
end=$(deadline)
while :; do
  alive "its main window"
  list=$(windows)
  if [ -n "$list" ]; then
    [ "$(echo "$list" | cut -d' ' -f2-)" = "Carrelune" ] ||
      fail "expected the main window 'Carrelune' alone, saw: $(echo "$list" | cut -d' ' -f2- | tr '\n' '|')"
    WID=$(echo "$list" | cut -d' ' -f1)
    break
  fi
  [ "$(date +%s)" -le "$end" ] || fail "no window within ${WAIT} s"
  sleep 0.05
done

eval "$(xdotool getwindowgeometry --shell "$WID")"
BAR=$((HEIGHT - 555))
[ "$WIDTH" -eq 551 ] && [ "$BAR" -ge 15 ] && [ "$BAR" -le 60 ] ||
  fail "main window is ${WIDTH}x${HEIGHT}: expected 551 wide and 555 high below its menu bar"
WIN_X=$X

# --- Reading the grid on a screenshot -------------------------------------------
SHOT=$TOP/shot.ppm
PANEL=$TOP/panel.txt

# The grid panel of a fresh screenshot as plain text: P3, 495 x 495.
grab() {
  import -window "$WID" -depth 8 "ppm:$SHOT" 2>/dev/null || return 1
  convert "$SHOT" -crop "495x495+31+$((BAR + 13))" +repage -depth 8 -compress none "ppm:$PANEL" 2>/dev/null
}

# What the cells should show, one line a cell; unlisted cells are white.
#   N big RRGGBB           one placed digit in that colour
#   N small RRGGBB DIGITS  candidates in that colour, each at its own place
#   N bar X Y H            the cursor bar, black, H pixels from (X, Y)
#   N stroke               the red stroke across the upper left corner
# Prints the faults found, nothing when the panel matches.
faults() {
  awk -v want="$1" '
    function hexa(r, g, b) { return sprintf("%02X%02X%02X", r, g, b) }
    BEGIN {
      split("3 57 111 168 222 276 333 387 441", start, " ")
      split("5 20 35 5 20 35 5 20 35", px, " ")
      split("2 2 2 18 18 18 36 36 36", py, " ")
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
        for (y = 0; y < 52; y++) for (x = 0; x < 52; x++) {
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

GREEN=008000 BLUE=0000FF
STEP=0

# Sends keys to the focused window, then waits until the grid shows `want`.
type_then_expect() {
  local what=$1 want=$2 last end
  shift 2
  STEP=$((STEP + 1))
  xdotool windowfocus --sync "$WID" || fail "step $STEP ($what): cannot focus the window"
  if [ $# -gt 0 ]; then
    xdotool key --delay 40 "$@" || fail "step $STEP ($what): xdotool key failed"
  fi
  end=$(deadline)
  while :; do
    alive "step $STEP ($what)"
    if grab; then
      last=$(faults "$want")
      [ -z "$last" ] && break
    else
      last="no screenshot"
    fi
    if [ "$(date +%s)" -gt "$end" ]; then
      cp "$SHOT" "./saisie-step$STEP-failed.ppm" 2>/dev/null
      fail "step $STEP ($what), keys $*: the grid is not as expected after ${WAIT} s" \
        "(screenshot kept in ./saisie-step$STEP-failed.ppm):"$'\n'"$last"
    fi
    sleep 0.1
  done
  echo "ok: $what"
}

# --- The keys ---------------------------------------------------------------------
# After start the cursor stands in the middle of the empty cell 0.
type_then_expect "start: cursor in cell 0" "0 bar 26 2 44"

type_then_expect "a digit is placed in the current cell" "
0 big $GREEN
0 bar 43 2 44" 5

type_then_expect "Tab, then three candidates" "
0 big $GREEN
1 small $BLUE 129
1 bar 46 32 18" Tab 1 2 9

type_then_expect "backspace erases 9; up and left move the bar" "
0 big $GREEN
1 small $BLUE 12
1 bar 19 17 18" BackSpace Up Left

type_then_expect "X excludes 4, which can no longer be typed; 6 and 4 are the top-row keys" "
0 big $GREEN
1 small $BLUE 12
3 big $GREEN
3 bar 43 2 44" Tab Tab x 4 4 6

type_then_expect "left, then delete erases the placed digit; slash strikes the cell" "
0 big $GREEN
1 small $BLUE 12
3 stroke
3 bar 26 2 44" Left Delete slash

type_then_expect "Shift+Tab goes back one cell, a digit typed there" "
0 big $GREEN
1 small $BLUE 12
2 big $GREEN
2 bar 43 2 44
3 stroke" shift+Tab 8

# Cell 3 took no 4 after the exclusion: type 4 elsewhere to see that the key
# itself works.
type_then_expect "the 4 of the top row types a 4 in another cell" "
0 big $GREEN
1 small $BLUE 12
2 small $BLUE 48
2 bar 19 17 18
3 stroke" 4

type_then_expect "Shift+1 types 1 and the keypad 7 types 7; the redraw removes the stroke" "
0 big $GREEN
1 small $BLUE 12
2 small $BLUE 48
3 small $BLUE 17
3 bar 19 32 18" Tab shift+1 KP_7

# --- The Edit menu ------------------------------------------------------------------
# No problem file has been read or written, so Edition is disabled: F10 opens
# the menu bar on Fichier, and Right passes over the disabled menus to Aide.
xdotool windowfocus --sync "$WID"
before=$(cat "$PANEL")
popups() { windows | cut -d' ' -f1 | grep -v "^$WID\$"; }
xdotool key F10
end=$(deadline)
until [ -n "$(popups)" ]; do
  alive "the menu to open"
  [ "$(date +%s)" -le "$end" ] || fail "F10 opened no menu"
  sleep 0.05
done
first_x=$(xdotool getwindowgeometry --shell "$(popups | head -1)" | sed -n 's/^X=//p')
xdotool key Right
end=$(deadline)
while :; do
  pop=$(popups | head -1)
  x=
  [ -n "$pop" ] && x=$(xdotool getwindowgeometry --shell "$pop" 2>/dev/null | sed -n 's/^X=//p')
  [ -n "$x" ] && [ "$x" != "$first_x" ] && break
  [ "$(date +%s)" -le "$end" ] || fail "Right on the open Fichier menu opened no other menu"
  sleep 0.05
done
# Edition's title is the second, right after Fichier; Aide's stands past the
# three disabled titles.
[ $((x - WIN_X)) -gt 150 ] ||
  fail "Right from Fichier opened the menu at x $((x - WIN_X)) of the window: Edition is not disabled"
xdotool key Escape
sleep 0.2
[ -n "$(popups)" ] && xdotool key Escape
end=$(deadline)
until [ -z "$(popups)" ]; do
  [ "$(date +%s)" -le "$end" ] || fail "Escape did not close the menu"
  sleep 0.05
done
grab || fail "no screenshot after the menu"
[ "$(cat "$PANEL")" = "$before" ] || fail "the keys sent to the menu changed the grid"
echo "ok: Edition is disabled: F10 then Right skips it"

# The keys reach the grid again once the menu is closed.
type_then_expect "typing goes on after the menu" "
0 big $GREEN
1 small $BLUE 12
2 small $BLUE 48
3 small $BLUE 137
3 bar 46 2 18" 3

cmp -s "$CONFIG/carrelune/reg.xml" "$TOP/reg.before" || fail "typing rewrote the settings store"
echo "passed: typing into the grid"
exit 0
