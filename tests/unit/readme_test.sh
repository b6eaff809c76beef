#!/usr/bin/env bash
# What the README names is there: every path of the repository it names
# exists, and every `scripts/test` example of it selects at least one test
# (ctest finds none for a pattern in the wrong case, and says so with a
# success).
#
# Usage: readme_test.sh SOURCE_DIR BUILD_DIR
set -u
src=${1:?usage: readme_test.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: readme_test.sh SOURCE_DIR BUILD_DIR}
readme=$src/README.md
faults=0
fault() { echo "FAILED: $*"; faults=$((faults + 1)); }

# A path starts at a folder of the repository, not inside another path
# (build/gridloader/... is the build's, share/... the installed tree's).
paths=$(grep -oP '(?<![A-Za-z0-9_./~-])(\.ci|bench|data|gridloader|platform|scripts|tests|workbench)/(?:[A-Za-z0-9_.-]+/?)*' "$readme" |
  sed 's/\.$//' | sort -u)
[ -n "$paths" ] || fault "no path found in the README"
n=0
for p in $paths; do
  [ -e "$src/$p" ] || fault "the README names $p, which is not in the repository"
  n=$((n + 1))
done

# scripts/test passes its arguments to ctest, in the build folder.
examples=$(grep -oP 'scripts/test( -[A-Z]+ [^ `]+)+' "$readme" | sort -u)
[ -n "$examples" ] || fault "no scripts/test example found in the README"
while IFS= read -r e; do
  [ -n "$e" ] || continue
  # shellcheck disable=SC2086  # the example's own words
  found=$(cd "$build" && ctest -N ${e#scripts/test } | sed -n 's/^Total Tests: //p')
  [ "${found:-0}" -gt 0 ] || fault "'$e' selects no test"
done <<<"$examples"
[ "$faults" = 0 ] || exit 1
echo "the README's $n paths exist and its examples select tests"
