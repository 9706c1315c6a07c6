#!/usr/bin/env bash
# Installs what building and testing Tobrelfin needs on a Debian machine (as
# root), and does nothing when everything is there already.
set -euo pipefail

missing=()
need_command() { command -v "$1" >/dev/null 2>&1 || missing+=("$2"); }
need_file() { [ -e "$1" ] || missing+=("$2"); }
need_package() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' || missing+=("$1"); }

need_command cmake cmake
need_command g++ g++
need_command make make
need_command i686-w64-mingw32-g++-posix g++-mingw-w64-i686
need_command i686-w64-mingw32-windres binutils-mingw-w64-i686
need_command wine wine
need_package wine32:i386
need_command Xvfb xvfb
need_command xdpyinfo x11-utils
need_command clang++ clang
need_command clang-format-14 clang-format-14  # the format check lays sources out with this version
need_file /usr/src/googletest/CMakeLists.txt googletest
need_file /usr/include/gtest/gtest.h libgtest-dev
need_file /usr/include/gmock/gmock.h libgmock-dev
need_file /usr/include/benchmark/benchmark.h libbenchmark-dev
need_command import imagemagick
need_file /usr/include/toml++/toml.h libtomlplusplus-dev
need_file /usr/include/lirc/lirc_client.h liblirc-dev
need_command valgrind valgrind
need_command python3 python3
need_command unzip unzip
# cfgtool sheet's browser tests: Chromium draws and prints the pages, in the
# fonts the sheet is measured for; poppler counts and pictures the PDF pages.
need_command chromium chromium
need_command pdfinfo poppler-utils
need_package fonts-liberation
need_package fonts-dejavu-core
compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null || missing+=(libclang-rt-14-dev)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
echo "Installed."
