#!/bin/bash
# Runs a link command, leaving out binaryen's notes on names of the Asyncify remove list that
# the link does not contain: the list names every function of the C libraries, a link uses a
# part of them, and thousands of such lines would hide a real warning.
set -o pipefail
{ "$@" 2>&1 1>&3 | { grep -v "Asyncify removelist contained a non-" >&2 || true; }; } 3>&1
