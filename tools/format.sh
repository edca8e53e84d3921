#!/usr/bin/env bash
# Applies .clang-format to every C++ file of the project; with --check, lists the files that
# differ and fails instead.
set -eu
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null | grep -v '^tests/layers/fixture/' ||
                     find app engine platform main tests bench \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/layers/fixture/*')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
