# Sourced by the format check and its refusal test: finds the clang-format
# whose layout the sources follow. Another major version lays some
# constructs out differently and would refuse unchanged sources, so only
# this one is taken: CLANG_FORMAT when it is set, else clang-format-14, else
# clang-format if it is of version 14. Sets `format`, or prints why not and
# returns 1.
clang_format_major=14

find_clang_format() {
  format=${CLANG_FORMAT:-$(command -v clang-format-$clang_format_major || command -v clang-format || true)}
  if [ -z "$format" ]; then
    echo "format: clang-format $clang_format_major is not installed (bash scripts/setup.sh installs it)"
    return 1
  fi
  version=$("$format" --version 2>/dev/null | sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p')
  if [ "$version" != "$clang_format_major" ]; then
    if [ -n "$version" ]; then what="of version $version"; else what="not clang-format"; fi
    echo "format: the sources are laid out by clang-format $clang_format_major, and $format is $what;" \
      "install clang-format-$clang_format_major (bash scripts/setup.sh installs it) or name it in CLANG_FORMAT"
    return 1
  fi
}
