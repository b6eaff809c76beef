#!/usr/bin/env bash
# A GUI test that cannot reach its display: skipped (77) in a developer's
# plain ctest, failed under scripts/test (CARRELUNE_ECRAN_EXIGE), whether
# DISPLAY is unset or names a server that does not answer. Each kind of GUI
# test is tried: a workbench test program, a shell e2e script, a Python one.
#
# Usage: sans_ecran_e2e.sh WORKBENCH_TEST CARRELUNE E2E_DIR
set -u
workbench=${1:?usage: sans_ecran_e2e.sh WORKBENCH_TEST CARRELUNE E2E_DIR}
bin=${2:?usage: sans_ecran_e2e.sh WORKBENCH_TEST CARRELUNE E2E_DIR}
e2e=${3:?usage: sans_ecran_e2e.sh WORKBENCH_TEST CARRELUNE E2E_DIR}
faults=0
# A display number no server listens on.
absent=:
for n in $(seq 4700 4799); do
  [ -e "/tmp/.X11-unix/X$n" ] || { absent=:$n; break; }
done

for kind in workbench shell python; do
  case $kind in
    workbench) cmd=("$workbench") ;;
    shell) cmd=(bash "$e2e/saisie_e2e.sh" "$bin") ;;
    python) cmd=(python3 "$e2e/demarrage.py" "$bin") ;;
  esac
  for display in "" "$absent"; do
    for exige in "" 1; do
      if [ -z "$display" ]; then
        env -u DISPLAY CARRELUNE_ECRAN_EXIGE="$exige" timeout 60 "${cmd[@]}" >/dev/null 2>&1
      else
        env DISPLAY="$display" CARRELUNE_ECRAN_EXIGE="$exige" timeout 60 "${cmd[@]}" >/dev/null 2>&1
      fi
      rc=$?
      what="$kind test, DISPLAY '${display}', CARRELUNE_ECRAN_EXIGE '${exige}'"
      if [ -n "$exige" ]; then
        if [ "$rc" = 0 ] || [ "$rc" = 77 ] || [ "$rc" = 124 ]; then
          echo "FAILED: $what: exit $rc, not a failure"
          faults=$((faults + 1))
        fi
      elif [ "$rc" != 77 ]; then
        echo "FAILED: $what: exit $rc, not skipped (77)"
        faults=$((faults + 1))
      fi
    done
  done
done
[ "$faults" = 0 ] || exit 1
echo "a GUI test without its display skips in a plain run and fails under scripts/test"
