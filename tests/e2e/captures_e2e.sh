#!/usr/bin/env bash
# The manual's screenshots are those of the program as built: scripts/captures
# takes them again, on an X server of its own, into a scratch folder, and each
# must match the committed picture pixel for pixel (two runs on the same
# build give the same pixels, so no tolerance is allowed). The manual must
# also show every picture it names, at the size the picture has.
#
# Usage: captures_e2e.sh SOURCE_DIR BUILD_DIR
set -u
src=$1
build=$2
images=$src/data/manuel/Images
manuel=$src/data/manuel/Mode_d_emploi_sudoku.html

for t in xvfb-run xdotool import convert compare identify; do
  command -v "$t" >/dev/null || { echo "FAILED: $t is not installed (scripts/setup installs it)"; exit 1; }
done

# The fresh pictures stay in the build after a failure, to be looked at.
fraiches=$build/tests/e2e/captures-fraiches
rm -rf "$fraiches"
mkdir -p "$fraiches"
if ! BUILD_DIR=$build bash "$src/scripts/captures" "$fraiches" >"$fraiches/captures.out" 2>&1; then
  echo "FAILED: scripts/captures did not finish:"
  sed 's/^/  /' "$fraiches/captures.out"
  exit 1
fi

faults=0
fault() { echo "FAILED: $*"; faults=$((faults + 1)); }

for f in "$fraiches"/*.png; do
  [ -e "$images/$(basename "$f")" ] || fault "$(basename "$f") is taken but not committed in data/manuel/Images/"
done
for f in "$images"/*.png; do
  nom=$(basename "$f")
  if [ ! -e "$fraiches/$nom" ]; then
    fault "$nom is committed but scripts/captures no longer takes it"
    continue
  fi
  if [ "$(identify -format '%wx%h' "$f")" != "$(identify -format '%wx%h' "$fraiches/$nom")" ]; then
    fault "$nom: committed $(identify -format '%wx%h' "$f"), the program now shows $(identify -format '%wx%h' "$fraiches/$nom")"
    continue
  fi
  # compare prints the number of differing pixels on stderr.
  ecarts=$(compare -metric AE "$f" "$fraiches/$nom" "$fraiches/ecarts-$nom" 2>&1)
  [ "$ecarts" = 0 ] || fault "$nom: $ecarts pixels differ from the program's window (red in $fraiches/ecarts-$nom)"
done

# Each <img> of the manual: its file exists and its width and height
# attributes are the picture's own, so that the page never stretches it.
while read -r chemin largeur hauteur; do
  if [ ! -e "$src/data/manuel/$chemin" ]; then
    fault "the manual shows $chemin, which does not exist"
  elif [ "$(identify -format '%wx%h' "$src/data/manuel/$chemin")" != "${largeur}x${hauteur}" ]; then
    fault "the manual gives $chemin the size ${largeur}x${hauteur}; the picture is $(identify -format '%wx%h' "$src/data/manuel/$chemin")"
  fi
done < <(grep -o '<img [^>]*>' "$manuel" |
         sed -n 's/.*src="\([^"]*\)".*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2 \3/p')
[ "$(grep -o '<img ' "$manuel" | wc -l)" -eq "$(grep -o '<img [^>]*>' "$manuel" | grep -c 'width="[0-9]*" height="[0-9]*"')" ] ||
  fault "an <img> of the manual lacks its width and height"

if [ "$faults" -gt 0 ]; then
  echo "Run scripts/captures, look at the pictures and commit them (and the manual's sizes)."
  exit 1
fi
echo "PASSED: the screenshots match the program"
