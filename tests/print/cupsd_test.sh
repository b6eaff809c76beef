#!/usr/bin/env bash
# Runs a print test program against a print server of its own: a cupsd on a
# free loopback port, with its configuration, spool and logs in a temporary
# folder, and one queue whose Generic PostScript driver writes each job into
# a file that the test rasterises. The server is stopped whatever happens.
# Exit 77 (skipped) only when there is no cupsd to start, and then only
# outside scripts/test (which installs it and sets CARRELUNE_ECRAN_EXIGE).
set -euo pipefail
program=$1
cupsd=$(command -v cupsd || true)
[ -z "$cupsd" ] && [ -x /usr/sbin/cupsd ] && cupsd=/usr/sbin/cupsd
if [ -z "$cupsd" ]; then
  if [ -n "${CARRELUNE_ECRAN_EXIGE:-}" ]; then
    echo "FAILED: cupsd not found (scripts/setup installs it)" >&2
    exit 1
  fi
  echo "cupsd not found: print test skipped" >&2
  exit 77
fi
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)

dir=$(mktemp -d /tmp/carrelune-cups-XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
# The filters run as an unprivileged user when cupsd runs as root: they must
# reach the spool through this folder.
chmod 755 "$dir"
mkdir -p "$dir/conf" "$dir/spool" "$dir/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
chmod 777 "$dir/out"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' 2>/dev/null ||
  echo $((20000 + RANDOM % 20000)))
cat >"$dir/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$dir/conf/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
CONF

"$cupsd" -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
pid=$!
export CUPS_SERVER=127.0.0.1:$port
up=
for _ in $(seq 100); do
  if lpstat -r 2>/dev/null | grep -q "is running"; then up=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$up" ]; then
  echo "the print server did not start" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  exit 1
fi

# CARRELUNE_CUPS_SANS_FILE=1: a server on which no printer is set up.
if [ "${CARRELUNE_CUPS_SANS_FILE:-}" = 1 ]; then
  export CARRELUNE_TEST_SERVEUR=127.0.0.1:$port
  status=0
  "$program" "${@:2}" || status=$?
  exit "$status"
fi

queue=carrelune-test
"$lpadmin" -p "$queue" -E -v "file://$dir/out/page.ps" -m drv:///sample.drv/generic.ppd -o PageSize=A4

# The same driver on a 600-dpi printer: its PPD with that default resolution.
queue600=carrelune-600
sed 's/^\*DefaultResolution:.*//' "$dir/conf/ppd/$queue.ppd" >"$dir/tmp/600.ppd"
printf '*DefaultResolution: 600dpi\n' >>"$dir/tmp/600.ppd"
"$lpadmin" -p "$queue600" -E -v "file://$dir/out/page600.ps" -P "$dir/tmp/600.ppd" -o PageSize=A4

export CARRELUNE_TEST_QUEUE=$queue
export CARRELUNE_TEST_PAGE=$dir/out/page.ps
export CARRELUNE_TEST_QUEUE_600=$queue600
export CARRELUNE_TEST_PAGE_600=$dir/out/page600.ps
status=0
"$program" "${@:2}" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- print server log" >&2
  cat "$dir/log/error_log" >&2 2>/dev/null || true
fi
exit "$status"
