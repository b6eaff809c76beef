#!/usr/bin/env bash
# The n-tuple key on the real program: a grid typed with xdotool leaves
# cells 6, 7 and 8 of row 0 the candidates 1 2, 1 2 and 1 2 3; the n-tuple
# key then 1 (rows) must colour the naked pair 1 2 in cells 6 and 7 in the
# first n-tuple colour, and 1 2 in cell 8 in the out-of-play colour, as the
# screenshot of the window shows.
#
# The settings store is written beforehand, so that this is a later start
# (no first-run box) whose key codes are those of the server's US keyboard:
# the top-row 4 and 6 are 52 and 54 there, the n-tuple key is the semicolon.
#
# Usage: ntuples_e2e.sh PATH_TO_CARRELUNE. Exits 77 (skipped) without a display.
set -u

BIN=${1:?usage: ntuples_e2e.sh PATH_TO_CARRELUNE}
WAIT=10  # seconds: every wait for the program is bounded by this

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIPPED: no DISPLAY"
  exit 77
fi
for t in xdotool import convert; do
  if ! command -v "$t" >/dev/null; then
    echo "FAILED: $t is not installed (scripts/setup installs it)"
    exit 1
  fi
done

TOP=$(mktemp -d /tmp/carrelune-ntuples-XXXXXX)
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

# --- The settings store: every value, the colours at their defaults -----------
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

# --- The program and its window ---------------------------------------------
(cd "$HOME_DIR" && exec env HOME="$HOME_DIR" XDG_CONFIG_HOME="$CONFIG" "$BIN" </dev/null \
  >"$TOP/program.out" 2>&1) &
PID=$!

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
    # With the store in place, no first-run box comes first.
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

# --- Pixels of the window ----------------------------------------------------------
SHOT=$TOP/shot.ppm
STARTS=(3 57 111 168 222 276 333 387 441)
PX=(0 5 20 35 5 20 35 5 20 35)
PY=(0 2 2 2 18 18 18 36 36 36)
# Stored colours hold red in the low byte; on screen they read RRGGBB.
TUPLE1=00FF00 HORSJEU=000000 PETIT=0000FF GRAND=008000

grab() { import -window "$WID" -depth 8 "ppm:$SHOT" 2>/dev/null; }

# Pixels of exactly colour RRGGBB in a box of the last screenshot: cell N,
# offset X Y inside it, W x H.
count() {
  local n=$1 x=$2 y=$3 w=$4 h=$5 colour=$6
  local left=$((31 + STARTS[n % 9] + x)) top=$((BAR + 13 + STARTS[n / 9] + y))
  convert "$SHOT" -crop "${w}x${h}+${left}+${top}" +repage -depth 8 txt:- 2>/dev/null |
    grep -c "#$colour\b"
}
# Pixels of a colour where candidate D of cell N is drawn.
candidate() { count "$1" "${PX[$2]}" "${PY[$2]}" 12 16 "$3"; }

# Waits until the command CHECK succeeds on a fresh screenshot.
expect() {
  local what=$1 end
  shift
  end=$(deadline)
  while :; do
    alive "$what"
    if grab && "$@"; then
      echo "ok: $what"
      return
    fi
    if [ "$(date +%s)" -gt "$end" ]; then
      cp "$SHOT" "./ntuples-failed.ppm" 2>/dev/null
      fail "$what: not seen within ${WAIT} s (screenshot kept in ./ntuples-failed.ppm)"
    fi
    sleep 0.1
  done
}

keys() {
  xdotool windowfocus --sync "$WID" || fail "cannot focus the window"
  xdotool key --delay 30 "$@" || fail "xdotool key $* failed"
}

# --- The grid ------------------------------------------------------------------------
# Row 0: 4 to 9 in cells 0 to 5; a 3 in cell 33 (column 6) and in cell 70
# (column 7). Tab goes to the next cell, none being a given.
tabs() { local i; for ((i = 0; i < $1; i++)); do printf 'Tab '; done; }
# shellcheck disable=SC2046
keys 4 Tab 5 Tab 6 Tab 7 Tab 8 Tab 9 $(tabs 28) 3 $(tabs 37) 3

typed() {
  [ "$(count 0 14 2 26 48 $GRAND)" -ge 20 ] && [ "$(count 5 14 2 26 48 $GRAND)" -ge 20 ] &&
    [ "$(count 33 14 2 26 48 $GRAND)" -ge 20 ] && [ "$(count 70 14 2 26 48 $GRAND)" -ge 20 ]
}
expect "the typed digits are placed" typed

# --- The n-tuple key, then 1: rows ---------------------------------------------------
keys semicolon 1

coloured() {
  local d
  for d in 1 2; do
    # The pair in cells 6 and 7, in the first n-tuple colour ...
    [ "$(candidate 6 $d $TUPLE1)" -ge 5 ] && [ "$(candidate 7 $d $TUPLE1)" -ge 5 ] || return 1
    # ... and out of play in cell 8.
    [ "$(candidate 8 $d $HORSJEU)" -ge 5 ] && [ "$(candidate 8 $d $TUPLE1)" -eq 0 ] || return 1
  done
  # 3 only in cell 8, in the plain candidate colour.
  [ "$(candidate 8 3 $PETIT)" -ge 5 ] && [ "$(candidate 8 3 $TUPLE1)" -eq 0 ] || return 1
  [ "$(candidate 6 3 $PETIT)" -eq 0 ] && [ "$(candidate 7 3 $PETIT)" -eq 0 ] || return 1
  # Another row holds plain candidates and no n-tuple colour: cell 9 has 1 to 3.
  [ "$(candidate 9 1 $PETIT)" -ge 5 ] && [ "$(count 9 0 0 52 52 $TUPLE1)" -eq 0 ]
}
expect "the naked pair 1 2 of row 0 is coloured" coloured

cmp -s "$CONFIG/carrelune/reg.xml" "$TOP/reg.before" || fail "the command rewrote the settings store"
[ -z "$(windows | grep -v "^$WID ")" ] || fail "a box was shown: $(windows | grep -v "^$WID " | cut -d' ' -f2- | tr '\n' '|')"
echo "passed: n-tuples by the keys"
exit 0
