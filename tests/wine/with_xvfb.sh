#!/bin/sh
# Runs one command under a private Xvfb display, then stops that Xvfb by its
# process id. Used by the Windows tests that need windows and input.
set -u
display=""
for n in $(seq 120 220); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    # Wait until the server accepts connections (or has died, e.g. lost a race).
    tries=0
    while [ $tries -lt 50 ] && kill -0 "$pid" 2>/dev/null && ! xdpyinfo -display ":$n" >/dev/null 2>&1; do
      sleep 0.1
      tries=$((tries + 1))
    done
    if kill -0 "$pid" 2>/dev/null && xdpyinfo -display ":$n" >/dev/null 2>&1; then
      display=":$n"
      break
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
done
if [ -z "$display" ]; then
  echo "with_xvfb: could not start Xvfb" >&2
  exit 1
fi
DISPLAY="$display" "$@"
status=$?
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $status
