#!/usr/bin/env bash
# The layer check on its fixture: it must fail and report every crossing there (each rule has
# one) and nothing else, so that a rule which stops matching is noticed too.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if out=$(bash "$here/check-layers.sh" "$here/fixture"); then
  echo "the fixture's crossings went unreported"
  exit 1
fi
diff <(LC_ALL=C sort "$here/fixture/expected.txt") <(LC_ALL=C sort <<<"$out") && echo "every crossing reported"
