#!/bin/sh
# Starts (start) or stops (stop) the one Xvfb that every Windows test of a
# build shares, on the display named by DISPLAY. Its process id is kept in
# TOBRELFIN_XVFB_PIDFILE; it is stopped by that id, never by name. Stopping
# also ends the Wine server of the test prefix first, so that no Wine
# process outlives its display.
set -u
: "${DISPLAY:?DISPLAY must name the test display}"
: "${TOBRELFIN_XVFB_PIDFILE:?TOBRELFIN_XVFB_PIDFILE must name the pid file}"
number=${DISPLAY#:}

# True when process $1 is an Xvfb serving this display: after a reboot or a
# reuse of the id, the pid file can name an unrelated process.
is_our_xvfb() {
  [ -r "/proc/$1/cmdline" ] || return 1
  tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | {
    read -r program || exit 1
    case "${program##*/}" in Xvfb) ;; *) exit 1 ;; esac
    while read -r argument; do [ "$argument" = "$DISPLAY" ] && exit 0; done
    exit 1
  }
}

stop_ours() {
  if [ -f "$TOBRELFIN_XVFB_PIDFILE" ]; then
    pid=$(cat "$TOBRELFIN_XVFB_PIDFILE")
    case "$pid" in *[!0-9]* | "") pid="" ;; esac
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && ! is_our_xvfb "$pid"; then
      echo "process $pid of $TOBRELFIN_XVFB_PIDFILE is not the Xvfb of $DISPLAY; left alone" >&2
      pid=""
    fi
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      tries=0
      while kill -0 "$pid" 2>/dev/null && [ $tries -lt 50 ]; do sleep 0.1; tries=$((tries + 1)); done
    fi
    rm -f "$TOBRELFIN_XVFB_PIDFILE"
  fi
}

case "${1:-}" in
  start)
    stop_ours  # a run that was cut short may have left ours behind
    if [ -e "/tmp/.X$number-lock" ]; then
      owner=$(tr -d ' ' <"/tmp/.X$number-lock" 2>/dev/null)
      if [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null; then
        echo "display $DISPLAY is in use by process $owner, which is not this build's" >&2
        exit 1
      fi
      rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"  # stale, its server is gone
    fi
    setsid Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$TOBRELFIN_XVFB_PIDFILE"
    tries=0
    until xdpyinfo >/dev/null 2>&1; do
      tries=$((tries + 1))
      if [ $tries -ge 100 ]; then
        echo "Xvfb did not come up on $DISPLAY" >&2
        stop_ours
        exit 1
      fi
      sleep 0.1
    done
    echo "Xvfb on $DISPLAY, process $(cat "$TOBRELFIN_XVFB_PIDFILE")"
    ;;
  stop)
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null; fi
    stop_ours
    echo "Xvfb on $DISPLAY stopped"
    ;;
  *)
    echo "usage: display_fixture.sh start|stop" >&2
    exit 2
    ;;
esac
