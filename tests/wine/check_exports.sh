#!/bin/sh
# Fails unless the given module exports exactly the names that the module
# definition file lists: an export the host looks up by name must be there,
# and nothing else may leak out of the DLL. Usage:
# check_exports.sh OBJDUMP DEF MODULE
set -u
objdump=$1
definition=$2
module=$3
listing=$(mktemp)
wanted=$(mktemp)
found=$(mktemp)
trap 'rm -f "$listing" "$wanted" "$found"' EXIT
if ! "$objdump" -p "$module" >"$listing"; then
  echo "check_exports: cannot read $module" >&2
  exit 1
fi
# The names after EXPORTS, each the first word of its line, before any "=";
# ";" begins a comment.
sed -e 's/;.*//' -e 's/\r$//' "$definition" |
  awk '/^[[:space:]]*EXPORTS[[:space:]]*$/ { on = 1; next }
       on && NF { sub(/=.*/, ""); print $1 }' | sort -u >"$wanted"
# The names of the export table: "[   0] Name" lines of its name pointer table.
sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^[[:space:]]*$/p' "$listing" |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | tr -d '\r' | sort -u >"$found"
if [ ! -s "$wanted" ]; then
  echo "check_exports: $definition lists no export" >&2
  exit 1
fi
status=0
for name in $(comm -23 "$wanted" "$found"); do
  echo "missing: $name" >&2
  status=1
done
for name in $(comm -13 "$wanted" "$found"); do
  echo "extra:   $name" >&2
  status=1
done
[ $status -eq 0 ] && sed 's/^/export:  /' "$found"
exit $status
