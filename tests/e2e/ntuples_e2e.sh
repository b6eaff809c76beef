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
# shellcheck source=commun.sh
source "$(dirname "$0")/commun.sh"

BIN=${1:?usage: ntuples_e2e.sh PATH_TO_CARRELUNE}
need_display_and_tools xdotool import convert
make_workdir ntuples
write_settings_store
start_program "$BIN"
find_main_window

# --- Pixels of the window ----------------------------------------------------------
# Pixels of exactly colour RRGGBB in a box of the last screenshot: cell N,
# offset X Y inside it, W x H.
count() {
  local n=$1 x=$2 y=$3 w=$4 h=$5 colour=$6
  local left=$((GRID_X + CELL_STARTS[n % 9] + x)) top=$((GRID_Y + CELL_STARTS[n / 9] + y))
  convert "$SHOT" -crop "${w}x${h}+${left}+${top}" +repage -depth 8 txt:- 2>/dev/null |
    grep -c "#$colour\b"
}
# Pixels of a colour where candidate D of cell N is drawn.
candidate() { count "$1" "${CAND_X[$2 - 1]}" "${CAND_Y[$2 - 1]}" 12 16 "$3"; }

# One look for expect: the command CHECK on a fresh screenshot.
seen() { alive "$1"; shift; screenshot && "$@"; }

# Waits until the command CHECK succeeds on a fresh screenshot.
expect() {
  local what=$1
  shift
  if ! poll_until 0.1 seen "$what" "$@"; then
    cp "$SHOT" "./ntuples-failed.ppm" 2>/dev/null
    fail "$what: not seen within ${WAIT} s (screenshot kept in ./ntuples-failed.ppm)"
  fi
  echo "ok: $what"
}

keys() { send_keys 30 "" "$@"; }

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
  [ "$(candidate 9 1 $PETIT)" -ge 5 ] && [ "$(count 9 0 0 $CELL $CELL $TUPLE1)" -eq 0 ]
}
expect "the naked pair 1 2 of row 0 is coloured" coloured

store_unchanged || fail "the command rewrote the settings store"
[ -z "$(windows | grep -v "^$WID ")" ] || fail "a box was shown: $(windows | grep -v "^$WID " | cut -d' ' -f2- | tr '\n' '|')"
echo "passed: n-tuples by the keys"
exit 0
