#!/usr/bin/env bash
# Fails when a C or C++ file of the repository differs from what clang-format
# makes of it (.clang-format at the root, ZT_Image/.clang-format there).
#   scripts/check_format.sh            every tracked file
#   scripts/check_format.sh REV        only the files changed since REV
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h' '*.c')
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
fi
[ ${#files[@]} -eq 0 ] && { echo "format: no C or C++ files to check"; exit 0; }
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files as clang-format writes them"
