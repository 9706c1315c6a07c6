#!/bin/sh
# Runs one command under a private Xvfb display, then stops that Xvfb by its
# process id, also when this script is interrupted or terminated (the
# command is then asked to stop first, so that it can clean up while its
# display is still there). The screen is 1024x768 unless TOBRELFIN_XVFB_SCREEN
# names another (WIDTHxHEIGHT): the display tests at other scales take the
# size of a screen that runs at that scale.
set -u
xvfb="" command=""
ready=$(mktemp "${TMPDIR:-/tmp}/with_xvfb.XXXXXX") || exit 1

stop() {
  if [ -n "$command" ] && kill -0 "$command" 2>/dev/null; then
    kill -TERM "$command" 2>/dev/null
    tries=0
    while kill -0 "$command" 2>/dev/null && [ $tries -lt 100 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    kill -KILL "$command" 2>/dev/null
    wait "$command" 2>/dev/null
  fi
  command=""
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  xvfb=""
  rm -f "$ready"
}
trap stop EXIT
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM

# Xvfb picks a free display itself and writes its number once it accepts
# connections.
Xvfb -displayfd 3 -screen 0 "${TOBRELFIN_XVFB_SCREEN:-1024x768}x24" -nolisten tcp 3>"$ready" </dev/null >/dev/null 2>&1 &
xvfb=$!
tries=0
while [ ! -s "$ready" ] && [ $tries -lt 100 ] && kill -0 "$xvfb" 2>/dev/null; do
  sleep 0.1
  tries=$((tries + 1))
done
number=$(tr -dc '0-9' <"$ready")
if [ -z "$number" ] || ! kill -0 "$xvfb" 2>/dev/null; then
  echo "with_xvfb: could not start Xvfb" >&2
  exit 1
fi

# In the background, so that a signal reaches the traps at once instead of
# after the command; its input stays this script's own (through a copy: a
# background command's own input would be /dev/null).
exec 4<&0
DISPLAY=":$number" "$@" <&4 4<&- &
command=$!
wait "$command"
status=$?
command=""
exit $status
