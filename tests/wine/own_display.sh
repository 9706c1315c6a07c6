#!/bin/sh
# Runs one Windows test that needs the foreground window and real input on a
# display of its own, and in a Wine prefix of its own, so that such tests run
# side by side: the foreground, the focus and the pointer belong to one Wine
# server and one X display, and each test now has both to itself.
#   own_display.sh [--prefix-copy FOLDER] COMMAND...
#   own_display.sh --make-template FOLDER
# The display is a private Xvfb (scripts/with_xvfb.sh picks a free number and
# stops it by its process id). With --prefix-copy, FOLDER becomes a copy of
# the template prefix that WINEPREFIX names and the test runs in it: the
# programs and libraries, which Wine only reads, are hard links, every other
# file (the registry, the .ini files) a copy of its own. That takes well
# under a second where a new prefix takes about 20 s; every Wine process of
# the copy is ended while its display is still up, and the copy is removed.
# Without it the test brings a prefix of its own, and ends what runs there.
# --make-template copies the prepared prefix that WINEPREFIX names to FOLDER
# the same way, before any test runs: the other tests use that prefix and
# change it while they run, the template no test runs in.
set -u
here=$(cd "$(dirname "$0")" && pwd)

# Inside the display: the command, then the end of every Wine process of the
# prefix, also when with_xvfb.sh asks this to stop.
if [ "${1:-}" = --in-display ]; then
  shift
  command=""
  finish() {
    if [ -n "$command" ]; then
      kill "$command" 2>/dev/null
      wait "$command" 2>/dev/null
      command=""
    fi
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
  }
  trap finish EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  "$@" &
  command=$!
  wait "$command"
  status=$?
  command=""
  exit $status
fi

# Copies prefix $1 to $2 (which must not exist), as said above.
copy_prefix() {
  cp -al "$1" "$2" &&
    (cd "$1" && find . -type f ! -name '*.dll' ! -name '*.exe' ! -name '*.drv' ! -name '*.sys' ! -name '*.ocx' \
      ! -name '*.acm' ! -name '*.cpl' ! -name '*.tlb' ! -name '*.ds' ! -name '*.msstyles' -print0 |
      xargs -0 -r cp -p --parents --remove-destination -t "$2")
}

if [ "${1:-}" = --make-template ] && [ $# -eq 2 ]; then
  : "${WINEPREFIX:?WINEPREFIX must name the prepared prefix}"
  rm -rf "$2" && mkdir -p "$(dirname "$2")" && copy_prefix "$WINEPREFIX" "$2" || {
    echo "own_display: could not copy $WINEPREFIX to $2" >&2
    exit 1
  }
  echo "Wine prefix template: $2"
  exit 0
fi

copy=""
if [ "${1:-}" = --prefix-copy ]; then
  copy=$2
  shift 2
  : "${WINEPREFIX:?WINEPREFIX must name the template prefix}"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "own_display: $WINEPREFIX is not a prepared Wine prefix" >&2
    exit 1
  fi
fi
if [ $# -eq 0 ]; then
  echo "usage: own_display.sh [--prefix-copy FOLDER] COMMAND..." >&2
  exit 2
fi

display=""
clean() {
  if [ -n "$display" ]; then
    kill -TERM "$display" 2>/dev/null
    wait "$display" 2>/dev/null
    display=""
  fi
  if [ -n "$copy" ] && [ -d "$copy" ]; then
    WINEPREFIX=$copy wineserver -k 2>/dev/null
    WINEPREFIX=$copy wineserver -w 2>/dev/null
    rm -rf "$copy"
  fi
}

if [ -n "$copy" ]; then
  case $copy in
    /*) ;;
    *) copy=$(pwd)/$copy ;;
  esac
  clean  # a copy left by a run that was cut short
  mkdir -p "$(dirname "$copy")" || exit 1
  trap clean EXIT
  if ! copy_prefix "$WINEPREFIX" "$copy"; then
    echo "own_display: could not copy $WINEPREFIX to $copy" >&2
    exit 1
  fi
  export WINEPREFIX="$copy"
else
  trap clean EXIT
fi
trap 'exit 130' INT
trap 'exit 143' TERM

# In the background, so that a signal reaches the traps at once. A test that
# brings its own prefix also ends its own Wine processes.
if [ -n "$copy" ]; then
  sh "$here/../../scripts/with_xvfb.sh" sh "$here/own_display.sh" --in-display "$@" &
else
  sh "$here/../../scripts/with_xvfb.sh" "$@" &
fi
display=$!
wait "$display"
status=$?
display=""
exit $status
