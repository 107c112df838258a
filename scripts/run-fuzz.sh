#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given time each, on a corpus that
# starts from the target's seeds and grows from run to run.
# Usage: run-fuzz.sh <fuzz build folder> [seconds per target, default 60]
set -euo pipefail

# Absolute: the script programs run in a scratch folder of their own, where libFuzzer would
# write a crashing input under a relative prefix (and lose it with the folder).
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
targets=("$build"/fuzz/fuzz_*)
if [ ! -x "${targets[0]}" ]; then
  echo "run-fuzz: no fuzz targets in $build/fuzz" >&2
  exit 1
fi

# The file readers' inputs are written to a file each time: keep those in memory.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

failed=()
for target in "${targets[@]}"; do
  name="$(basename "$target")"
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  echo "== $name: $seconds s"
  # The engine's log lines go to closed streams; libFuzzer's own report still shows.
  if ! KORV_FUZZ_SEEDS="$corpus" ALSOFT_DRIVERS=null "$target" -max_total_time="$seconds" \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus"; then
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "run-fuzz: failures in ${failed[*]} (inputs kept in $build/artifacts)" >&2
  exit 1
fi
echo "run-fuzz: ${#targets[@]} targets ran $seconds s each without a failure"
