#!/usr/bin/env bash
# Lays out the C++ sources as .clang-format says: every .cpp and .h that git
# tracks under src/, sim/, tests/, bench/ and fuzz/ (every one there outside
# a git checkout).
#
#   scripts/format.sh           formats them in place
#   scripts/format.sh --check   changes nothing; names the files that differ
#                               and fails (the "format" test runs it so)
#
# The clang-format is the one on the PATH, as scripts/install-deps.sh installs
# it (Debian's package). Another version may lay out a few lines otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
case "${1:-}" in
  "") ;;
  --check) check=true ;;
  *) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac
if ! command -v clang-format >/dev/null 2>&1; then
  if $check; then
    # The status ctest counts as skipped.
    echo "format: clang-format not found (scripts/install-deps.sh installs it): the layout is not checked"
    exit 77
  fi
  echo "format: clang-format not found; scripts/install-deps.sh installs it" >&2
  exit 1
fi

folders=(src sim tests bench fuzz)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  patterns=()
  for folder in "${folders[@]}"; do patterns+=("$folder/*.cpp" "$folder/*.h"); done
  mapfile -t listed < <(git ls-files -- "${patterns[@]}")
else
  mapfile -t listed < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
fi
# A tracked file deleted but not yet committed is no longer there to format.
files=()
for file in "${listed[@]}"; do [ -f "$file" ] && files+=("$file"); done
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ sources found under ${folders[*]}" >&2
  exit 1
fi

if ! $check; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
# One clang-format for all files; it reports every place that differs as
# "FILE:LINE:COLUMN: error: code should be clang-formatted".
status=0
report=$(clang-format --dry-run -Werror --style=file "${files[@]}" 2>&1) || status=$?
[ $status -eq 0 ] && exit 0
mapfile -t differing < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
if [ ${#differing[@]} -eq 0 ]; then
  # clang-format itself failed (a bad .clang-format, an unreadable file).
  echo "$report"
  exit 1
fi
echo "format: ${#differing[@]} file(s) differ from .clang-format ($(clang-format --version)); scripts/format.sh lays them out:"
printf '  %s\n' "${differing[@]}"
exit 1
