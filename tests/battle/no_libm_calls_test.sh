#!/usr/bin/env bash
# The check itself, on a fixture library: it names the kit's sine call and the
# table's tangent, and lets the renderer's cosine be when told to.
set -uo pipefail
check=$1
fixture=$2
fail() { echo "FAIL: $*"; echo "--- its output"; echo "$out"; exit 1; }
out=$("$check" --except '^gfx::' "$fixture" 2>&1); status=$?
[ "$status" -eq 1 ] || fail "status $status, not 1"
grep -q 'kit::Turn(float) calls sinf$' <<<"$out" || fail "the kit's sinf call is not named"
grep -q 'calls tanf$' <<<"$out" || fail "the table's tanf is not named"
grep -q 'gfx::' <<<"$out" && fail "the renderer's cosf was not let be"
out=$("$check" "$fixture" 2>&1)
grep -q 'gfx::Shade(float) calls cosf$' <<<"$out" || fail "without --except the renderer's cosf is not named"
echo "PASS"
