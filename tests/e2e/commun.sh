# shellcheck shell=bash disable=SC2034  # the values set here are read by the scripts that source it
# What the end-to-end shell tests share: a private HOME and settings store for
# the real program, its window found under the test run's X server, the grid's
# place on a screenshot, keys typed with xdotool and bounded waits.
#
# Sourced by each test script (after `set -u`); it only defines, so each script
# still decides in what order things happen. Every wait for the program is
# bounded by WAIT seconds, so a hung program fails the test instead of
# holding the run until ctest's own timeout.
WAIT=10

# Without an X server the test cannot say anything: skipped (77), not
# passed; under scripts/test (which sets CARRELUNE_ECRAN_EXIGE), where the
# server is there for the tests, failed. A missing tool, though, is a broken
# machine and must fail loudly.
no_display() {
  if [ -n "${CARRELUNE_ECRAN_EXIGE:-}" ]; then
    echo "FAILED: $1, and this run needs one (CARRELUNE_ECRAN_EXIGE)"
    exit 1
  fi
  echo "SKIPPED: $1"
  exit 77
}
need_display_and_tools() {
  local t
  [ -n "${DISPLAY:-}" ] || no_display "no DISPLAY"
  for t in "$@" xdotool; do
    if ! command -v "$t" >/dev/null; then
      echo "FAILED: $t is not installed (scripts/setup installs it)"
      exit 1
    fi
  done
  xdotool getdisplaygeometry >/dev/null 2>&1 || no_display "no X server answers on DISPLAY $DISPLAY"
}

# One scratch directory per run holds the program's HOME, its settings and its
# output, so that runs never see each other's files or the user's; it goes,
# with the program, whatever way the script ends.
make_workdir() {
  TOP=$(mktemp -d "/tmp/carrelune-$1-XXXXXX") || { echo "FAILED: no scratch directory"; exit 1; }
  PID=
  SHOT=$TOP/shot.ppm
  trap cleanup EXIT
}

cleanup() {
  stop_program
  rm -rf "$TOP"
}

# Ends the program started last, if it still runs, so that the next part of
# a script can start it afresh.
stop_program() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
  fi
  PID=
}

# The program's own output is often the only clue to why a check failed.
fail() {
  echo "FAILED: $*"
  if [ -s "$TOP/program.out" ]; then
    echo "program output:"
    sed 's/^/  /' "$TOP/program.out"
  fi
  exit 1
}

# --- The settings store ---------------------------------------------------------
# Where the small digits stand in a cell (digit 1 first). The store gives the
# program these places and the checks look for the digits there, so both read
# them from here.
CAND_X=(5 20 35 5 20 35 5 20 35)
CAND_Y=(2 2 2 18 18 18 36 36 36)

# The colours of the store below as a screenshot reads them: stored colours
# hold red in the low byte, the screen RRGGBB.
GRAND=008000 PETIT=0000FF TUPLE1=00FF00 HORSJEU=000000

# Every value written beforehand makes this a later start (no first-run box)
# with known sizes and colours, and key codes those of the server's US
# keyboard: the top-row 4 and 6 are 52 and 54 there, the n-tuple key is the
# semicolon (186). reg.before lets a test tell whether the program rewrote it.
write_settings_store() {
  local i x y d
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
    i=1; for x in "${CAND_X[@]}"; do val "PosXChiffre$i" 1 "$x"; i=$((i + 1)); done
    i=1; for y in "${CAND_Y[@]}"; do val "PosYChiffre$i" 1 "$y"; i=$((i + 1)); done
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
  unset -f val touche
  cp "$CONFIG/carrelune/reg.xml" "$TOP/reg.before"
}

# Nothing the tests do may touch the settings store.
store_unchanged() { cmp -s "$CONFIG/carrelune/reg.xml" "$TOP/reg.before"; }

# --- The program and its window ---------------------------------------------------
# Started from its own HOME, with no terminal to read from; the arguments
# after the program's path are its command line.
start_program() {
  (cd "$HOME_DIR" && exec env HOME="$HOME_DIR" XDG_CONFIG_HOME="$CONFIG" "$@" </dev/null \
    >"$TOP/program.out" 2>&1) &
  PID=$!
}

# Visible top-level windows of the program, one "id title" a line. By process
# id, so that other programs on the same display are never taken for ours.
windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
    printf '%s %s\n' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"
  done
}

# A program that died should fail at once, not after the whole wait.
alive() { kill -0 "$PID" 2>/dev/null || fail "the program ended while waiting for $1"; }

deadline() { echo $(($(date +%s) + WAIT)); }

# Runs the command every EVERY seconds until it succeeds; 1 once WAIT seconds
# have passed without. The command runs in this shell, so what it sets stays.
poll_until() {
  local every=$1 end
  shift
  end=$(deadline)
  until "$@"; do
    [ "$(date +%s)" -le "$end" ] || return 1
    sleep "$every"
  done
}

main_window_shown() {
  local list
  alive "its main window"
  list=$(windows)
  [ -n "$list" ] || return 1
  # With the store in place, no first-run box comes first.
  [ "$(echo "$list" | cut -d' ' -f2-)" = "Carrelune" ] ||
    fail "expected the main window 'Carrelune' alone, saw: $(echo "$list" | cut -d' ' -f2- | tr '\n' '|')"
  WID=$(echo "$list" | cut -d' ' -f1)
}

# Waits for the main window and checks the size the store asked for. The menu
# bar's height depends on the theme and fonts, hence BAR; the grid panel's
# place on a screenshot (GRID_X, GRID_Y) follows from it.
find_main_window() {
  WID=
  poll_until 0.05 main_window_shown || fail "no window within ${WAIT} s"
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  BAR=$((HEIGHT - 555))
  [ "$WIDTH" -eq 551 ] && [ "$BAR" -ge 15 ] && [ "$BAR" -le 60 ] ||
    fail "main window is ${WIDTH}x${HEIGHT}: expected 551 wide and 555 high below its menu bar"
  WIN_X=$X
  GRID_X=31
  GRID_Y=$((BAR + 13))
}

# --- The grid on a screenshot -----------------------------------------------------
# Where each row (and column) of cells starts inside the grid panel: the wide
# borders between boxes make the steps uneven. A cell is CELL pixels square.
CELL_STARTS=(3 57 111 168 222 276 333 387 441)
CELL=52

# The whole window, whatever the check then reads from it.
screenshot() { import -window "$WID" -depth 8 "ppm:$SHOT" 2>/dev/null; }

# Focus first: without a window manager nothing else gives the window the keys.
# CONTEXT (may be empty) starts the failure messages.
send_keys() {
  local delay=$1 context=$2
  shift 2
  xdotool windowfocus --sync "$WID" || fail "${context}cannot focus the window"
  if [ $# -gt 0 ]; then
    xdotool key --delay "$delay" "$@" || fail "${context}xdotool key $* failed"
  fi
}

# --- Menus, dialogs and boxes ---------------------------------------------------------
# The program's visible window other than the main one, in OTHER.
other_window() {
  local w
  OTHER=
  for w in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
    [ "$w" != "$WID" ] && { OTHER=$w; return 0; }
  done
  return 1
}
# The id of the program's visible window titled exactly $1, if there is one.
window_titled() { windows | awk -v t="$1" '{ id = $1; $1 = ""; if (substr($0, 2) == t) print id }' | head -1; }
# Waits for it; its id in BOX.
wait_window() {
  BOX=
  shown() { alive "the window '$1'"; BOX=$(window_titled "$1"); [ -n "$BOX" ]; }
  poll_until 0.05 shown "$1" || fail "no window '$1' within ${WAIT} s; seen: $(windows | tr '\n' '|')"
}
gone() { [ -z "$(window_titled "$1")" ]; }
no_other_window() { alive "a window to close"; ! other_window; }
wait_other_window() {
  shown_other() { alive "$1"; other_window; }
  poll_until 0.05 shown_other "$1" || fail "no $1 within ${WAIT} s"
  wait_still "$OTHER" "$1"
}

# Return in a box takes its default button, the first one ("Oui", "OK"):
# in the box of that title, which must then close; or in the window given.
answer_box() {
  wait_window "$1"
  xdotool windowfocus --sync "$BOX" || fail "cannot focus the box '$1'"
  xdotool key Return || fail "xdotool key Return failed"
  poll_until 0.05 gone "$1" || fail "the box '$1' did not close on Return"
}
answer_window() {
  xdotool windowfocus --sync "$1" || fail "cannot focus the box $1"
  xdotool key Return || fail "xdotool key Return failed"
}

# Waits until the window is drawn and stands still: two pictures of it in a
# row alike. A dialog just shown takes its keys once it is drawn. $2 names
# it in the failure message.
wait_still() {
  local w=$1 what=$2 before= now
  still() {
    alive "$what to be drawn"
    now=$(import -window "$w" ppm:- 2>/dev/null | md5sum) || return 1
    [ -n "$before" ] && [ "$now" = "$before" ] && return 0
    before=$now
    return 1
  }
  poll_until 0.1 still || fail "$what was never drawn whole within ${WAIT} s"
}

# The program's visible windows other than the main one (open menus
# included), one id a line.
others() { windows | cut -d' ' -f1 | grep -v "^$WID\$"; }
# Whether a menu is open whose left edge stands more than $1 pixels right of
# the main window's.
menu_open_past() {
  local w
  alive "a menu to open"
  for w in $(others); do
    eval "$(xdotool getwindowgeometry --shell "$w" | grep '^X=')"
    [ $((X - WIN_X)) -gt "$1" ] && return 0
  done
  return 1
}

# The N-th item of the Aide menu, the last one of the bar (F10 opens the
# first; Left goes round to the last that is enabled). Each key waits for
# the menu it needs to be open: until then a key would go elsewhere.
menu_aide() {
  local n=$1
  send_keys 0 "menu Aide: " F10
  poll_until 0.05 menu_open_past -1000000 || fail "F10 opened no menu"
  xdotool key Left || fail "xdotool key Left failed"
  # Aide's title stands past the three titles after Fichier.
  poll_until 0.05 menu_open_past 150 || fail "Left did not open the Aide menu"
  # shellcheck disable=SC2046  # one word per key
  xdotool key --delay 50 $(printf 'Down %.0s' $(seq "$n")) Return || fail "xdotool key failed in the Aide menu"
}

# Chooses a file in the open dialog now shown (OTHER): its path typed in the
# dialog's location field.
choose_file() {
  xdotool windowfocus --sync "$OTHER" || fail "cannot focus the file dialog"
  # Each key once the dialog has drawn what the one before opened (the
  # location field, then what it completes).
  xdotool key ctrl+l || fail "cannot open the location field of the file dialog"
  wait_still "$OTHER" "the file dialog's location field"
  xdotool type --delay 20 "$1" || fail "cannot type $1 in the file dialog"
  wait_still "$OTHER" "the file dialog with $1 typed"
  xdotool key Return || fail "cannot press Return in the file dialog"
}

# Pixels of the colour RRGGBB in cell N of the grid on a fresh screenshot.
ink_in_cell() {
  local x=$((GRID_X + CELL_STARTS[$1 % 9])) y=$((GRID_Y + CELL_STARTS[$1 / 9]))
  screenshot || return 1
  convert "$SHOT" -crop "${CELL}x${CELL}+$x+$y" +repage -depth 8 txt:- 2>/dev/null | grep -ci "#$2"
}
