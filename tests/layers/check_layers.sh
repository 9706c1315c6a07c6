#!/bin/sh
# Checks the include graph of the C++ sources under ROOT (default: the
# repository) and prints every include that breaks a rule:
#   model/    includes model/ only
#   storage/  model/ and storage/
#   runtime/  model/ and runtime/ (never ui/: the DLL shell in plugin/ joins them)
#   text/     model/, text/ and the desktop seam (runtime/desktop.h)
#   ui/       model/, text/, ui/, the runtime's state, module and seam
#             (runtime/plugin_state.h, runtime/module_instance.h,
#             runtime/desktop.h) and the control ids (resources/resource.h)
#   plugin/   any layer, but only exports.cpp includes ui/: the one place
#             where the host's calls reach the dialogs
#   tools/    any layer but tests/
#   bench/    any layer, and of tests/ only tests/support/
# and Windows headers only in files named *_win32.*, in plugin/, tools/ and
# bench/. Exits 1 when something breaks a rule.
set -u
root=${1:-$(dirname "$0")/../..}
cd "$root" || exit 2

# System headers that only exist for Windows.
windows_headers='windows|winuser|winbase|windef|winnt|winreg|winerror|windowsx|commctrl|commdlg|shellapi|shlobj|shlwapi|shobjidl|objbase|ole2|psapi|tlhelp32|winsock2|ws2tcpip|mmsystem|process|io|direct'

allowed() {  # layer, included path, including file
  case "$1:$2" in
    model:model/*) return 0 ;;
    storage:model/* | storage:storage/*) return 0 ;;
    runtime:model/* | runtime:runtime/*) return 0 ;;
    text:model/* | text:text/* | text:runtime/desktop.h) return 0 ;;
    ui:model/* | ui:text/* | ui:ui/* | ui:runtime/plugin_state.h | ui:runtime/module_instance.h | ui:runtime/desktop.h | \
      ui:resources/resource.h) return 0 ;;
    plugin:ui/*) [ "$3" = plugin/exports.cpp ] && return 0 || return 1 ;;
    plugin:*) return 0 ;;
    tools:tests/*) return 1 ;;
    tools:*) return 0 ;;
    bench:tests/support/*) return 0 ;;
    bench:tests/*) return 1 ;;
    bench:*) return 0 ;;
  esac
  return 1
}

broken=0
for layer in model storage runtime text ui plugin tools bench; do
  [ -d "$layer" ] || continue
  for file in $(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) | sort); do
    name=${file##*/}
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
      sed 's/^\([0-9]*\):.*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1 \2/' >"${TMPDIR:-/tmp}/layers.$$"
    while read -r line included; do
      if ! allowed "$layer" "$included" "$file"; then
        echo "$file:$line: $layer/ may not include \"$included\""
        broken=1
      fi
    done <"${TMPDIR:-/tmp}/layers.$$"
    case "$layer:$name" in plugin:* | tools:* | bench:* | *:*_win32.*) continue ;; esac
    grep -n -i -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($windows_headers)\.h>" "$file" |
      sed 's/^\([0-9]*\):.*<\([^>]*\)>.*/\1 \2/' >"${TMPDIR:-/tmp}/layers.$$"
    while read -r line included; do
      echo "$file:$line: <$included> belongs in a *_win32.* file"
      broken=1
    done <"${TMPDIR:-/tmp}/layers.$$"
  done
done
rm -f "${TMPDIR:-/tmp}/layers.$$"
[ $broken -eq 0 ] && echo "include graph: every layer keeps to its rules"
exit $broken
