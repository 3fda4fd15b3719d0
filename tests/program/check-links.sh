#!/bin/sh
# usage: check-links.sh FILE MUST_REGEX MUST_NOT_REGEX
# Fails unless the shared libraries FILE loads (ldd: direct and indirect) match MUST_REGEX and
# none matches MUST_NOT_REGEX.
set -u
libs=$(ldd "$1") || { echo "ldd failed on $1" >&2; exit 1; }
printf '%s\n' "$libs"
if ! printf '%s\n' "$libs" | grep -Eq "$2"; then
    echo "FAIL: $1 does not load $2" >&2
    exit 1
fi
if printf '%s\n' "$libs" | grep -Eq "$3"; then
    echo "FAIL: $1 loads $3" >&2
    exit 1
fi
echo "ok: $1"
