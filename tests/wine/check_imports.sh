#!/bin/sh
# Fails unless every DLL that the given module imports is a Windows system
# DLL: a plug-in that needs libstdc++, libgcc or winpthread beside it does not
# load in the host. Usage: check_imports.sh OBJDUMP MODULE
set -u
objdump=$1
module=$2
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
if ! "$objdump" -p "$module" >"$listing"; then
  echo "check_imports: cannot read $module" >&2
  exit 1
fi
names=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' "$listing" | tr -d '\r')
if [ -z "$names" ]; then
  echo "check_imports: no import table found in $module" >&2
  exit 1
fi
status=0
for name in $names; do
  case $(echo "$name" | tr 'A-Z' 'a-z') in
    kernel32.dll | user32.dll | gdi32.dll | shell32.dll | comctl32.dll | comdlg32.dll | psapi.dll | \
      msvcrt.dll | advapi32.dll | ole32.dll | oleaut32.dll | shlwapi.dll | uxtheme.dll | version.dll)
      echo "system:  $name" ;;
    *)
      echo "foreign: $name" >&2
      status=1 ;;
  esac
done
exit $status
