#!/bin/sh
# The display scripts of the Windows tests and the demo: with_xvfb.sh, when
# stopped by a signal, stops its command and its Xvfb; display_fixture.sh
# stops only the Xvfb of its own display, whatever its pid file names.
#   display_scripts_test.sh SCRIPTS_DIR TESTS_WINE_DIR
set -u
scripts=$1 fixtures=$2
work=$(mktemp -d)
started=""  # processes this test started, stopped by id at the end
cleanup() {
  for pid in $started; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  printf 'FAIL: %s\n' "$*"
  failures=$((failures + 1))
}
# Waits up to five seconds for process $1 to end (a child of this script
# that has ended stays a zombie until waited for: that counts as ended).
ended() {
  tries=0
  while [ -e "/proc/$1" ] && [ "$(sed 's/.*) //; s/ .*//' "/proc/$1/stat" 2>/dev/null)" != Z ]; do
    [ $tries -ge 50 ] && return 1
    sleep 0.1
    tries=$((tries + 1))
  done
}

# 1. with_xvfb.sh stopped by INT or TERM: the command and the display go at once.
# A background command starts with INT ignored, which no shell may undo; perl
# puts it back the way a terminal's Ctrl-C finds it.
for signal in INT TERM; do
  rm -f "$work/seen"
  perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' sh "$scripts/with_xvfb.sh" sh -c "echo \"\$DISPLAY \$\$\" >'$work/seen.tmp'; mv '$work/seen.tmp' '$work/seen'; exec sleep 60" &
  runner=$!
  started="$started $runner"
  tries=0
  while [ ! -s "$work/seen" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
  read -r display command <"$work/seen" || {
    fail "with_xvfb.sh did not run its command"
    continue
  }
  started="$started $command"
  # Its Xvfb too, so that a script that leaves it behind does not leave it running.
  for stat in /proc/[0-9]*/stat; do
    read -r child comm state parent rest <"$stat" 2>/dev/null || continue
    [ "$comm" = "(Xvfb)" ] && [ "$parent" = "$runner" ] && started="$started $child"
  done
  xdpyinfo -display "$display" >/dev/null 2>&1 || fail "$signal: display $display is not up while the command runs"
  kill -"$signal" "$runner"
  ended "$runner" || fail "$signal: with_xvfb.sh is still running"
  ended "$command" || fail "$signal: its command is still running"
  if xdpyinfo -display "$display" >/dev/null 2>&1; then fail "$signal: Xvfb still serves $display"; fi
done

# 2. display_fixture.sh stop with a pid file naming: an unrelated process, an
# Xvfb of another display (both left alone, the stale file removed), and the
# Xvfb of its own display (stopped).
sleep 60 &
unrelated=$!
started="$started $unrelated"
# Started the way the fixture starts its own: the display named on the command
# line (numbers above those of the builds' fixtures).
number="" xvfb=""
for n in $(seq 720 799); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -nolisten tcp </dev/null >/dev/null 2>&1 &
  xvfb=$!
  started="$started $xvfb"
  tries=0
  while [ $tries -lt 100 ] && kill -0 "$xvfb" 2>/dev/null && ! xdpyinfo -display ":$n" >/dev/null 2>&1; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if kill -0 "$xvfb" 2>/dev/null && xdpyinfo -display ":$n" >/dev/null 2>&1; then
    number=$n
    break
  fi
  kill "$xvfb" 2>/dev/null
done
[ -n "$number" ] || {
  echo "FAIL: no Xvfb for the fixture cases"
  exit 1
}
other=$((number + 1))
pidfile="$work/xvfb.pid"
while read -r what pid display expect; do
  echo "$pid" >"$pidfile"
  env -u WINEPREFIX DISPLAY="$display" TOBRELFIN_XVFB_PIDFILE="$pidfile" sh "$fixtures/display_fixture.sh" stop \
    >/dev/null 2>"$work/fixture.err"
  [ -e "$pidfile" ] && fail "$what: the pid file is still there"
  case $expect in
    alive) kill -0 "$pid" 2>/dev/null || fail "$what: process $pid was stopped" ;;
    stopped) ended "$pid" || fail "$what: process $pid is still running" ;;
  esac
done <<EOF
unrelated-process $unrelated :$number alive
xvfb-of-another-display $xvfb :$other alive
xvfb-of-this-display $xvfb :$number stopped
EOF

if [ $failures -ne 0 ]; then exit 1; fi
echo "display scripts: signals stop with_xvfb.sh's command and display; the fixture stops only its own Xvfb"
