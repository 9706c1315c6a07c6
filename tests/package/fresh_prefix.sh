#!/bin/sh
# Makes (create) or ends and deletes (remove) the Wine prefix in which the
# unpacked archive is tried: a prefix made for this run alone, so that nothing
# a build or an earlier test left there can make the archive work.
#   fresh_prefix.sh create|remove PREFIX
set -eu
action=$1 prefix=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="$prefix"
case "$action" in
  create)
    if [ -d "$prefix" ]; then wineserver -k 2>/dev/null || true; fi
    rm -rf "$prefix"
    sh "$root/scripts/prepare_prefix.sh"
    ;;
  remove)
    if [ -d "$prefix" ]; then wineserver -k 2>/dev/null || true; fi
    rm -rf "$prefix"
    echo "Wine prefix removed: $prefix"
    ;;
  *)
    echo "usage: fresh_prefix.sh create|remove PREFIX" >&2
    exit 2
    ;;
esac
