#!/bin/sh
# Runs one Windows program of the build under Wine the way the project does:
# in the project's own Wine prefix, build/win32/demo-wineprefix (or the one
# TOBRELFIN_WINEPREFIX names; never ~/.wine), with WINEDEBUG=-all. The prefix
# is made on first use. Every Wine process of the prefix ends with the
# program, so that none outlives the display it ran on.
#   sh scripts/wine.sh PROGRAM.exe [ARGUMENT ...]
# For programs with windows, run it under a display:
#   sh scripts/with_xvfb.sh sh scripts/wine.sh build/win32/remote-host.exe ...
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${TOBRELFIN_WINEPREFIX:-$root/build/win32/demo-wineprefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# Wine reads the command line in the locale's character set.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *UTF-8* | *utf8*) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
if [ $# -eq 0 ]; then
  echo "usage: sh scripts/wine.sh PROGRAM.exe [ARGUMENT ...]" >&2
  exit 2
fi
mkdir -p "$(dirname "$WINEPREFIX")"
sh "$root/scripts/prepare_prefix.sh" >/dev/null || exit 1
trap 'wineserver -k 2>/dev/null' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# In the background, so that a signal is acted on at once, not after the program.
wine "$@" &
wait $!
