#!/usr/bin/env bash
# Writes the scenario runner's `--help` into the README, in place of the block it showed before
# (the fenced block that begins with the usage line). A test fails while the two differ.
# Usage: tools/runner-help.sh [PATH-TO-lumivara-headless]   (default: build/lumivara-headless)
set -eu
cd "$(dirname "$0")/.."
runner=${1:-build/lumivara-headless}
help=$(mktemp)
trap 'rm -f "$help" README.md.new' EXIT
"$runner" --help >"$help"
awk -v help="$help" '
  !inside && prev == "```" && $0 == "lumivara-headless [OPTIONS] [SCRIPT]" {
    while ((getline line < help) > 0) print line
    inside = 1; found = 1; next
  }
  inside && $0 == "```" { inside = 0 }
  !inside { print }
  { prev = $0 }
  END { if (!found) { print "README.md: no block begins with the usage line" > "/dev/stderr"; exit 1 } }
' README.md >README.md.new
mv README.md.new README.md
