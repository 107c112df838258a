#!/usr/bin/env bash
# Runs the sanitizer build's tests. LeakSanitizer's own tracer can crash at exit while a
# driver thread is ending ("LeakSanitizer has encountered a fatal error"), which fails a test
# that passed; when that happened, the failed tests run once more and their second result
# stands. Any other failure fails at once.
# Usage: run-sanitized-tests.sh <build folder> <jobs>
set -uo pipefail

build="$1"
jobs="$2"
log="$build/Testing/sanitized-run.log"
mkdir -p "$(dirname "$log")"

ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$jobs" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ]; then
  exit 0
fi
if ! grep -q "LeakSanitizer has encountered a fatal error" "$log"; then
  exit "$status"
fi
echo "run-sanitized-tests: LeakSanitizer's tracer crashed; running the failed tests once more"
ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$jobs" --rerun-failed
