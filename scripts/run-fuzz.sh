#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given time each, on a corpus that
# starts from the target's seeds and grows from run to run, and says how many inputs
# (for the script targets: programs) each ran.
# Usage: run-fuzz.sh <fuzz build folder> [seconds per target, default 60] [target name patterns]
set -euo pipefail

# The lifetimes programs open a window: without a display, the run gets an X server of its own.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

# Absolute: the script programs run in a scratch folder of their own, where libFuzzer would
# write a crashing input under a relative prefix (and lose it with the folder).
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
# Each name or pattern of the list picks targets by the name after "fuzz_".
read -r -a patterns <<<"${3:-*}"
targets=()
for pattern in "${patterns[@]}"; do
  targets+=("$build"/fuzz/fuzz_$pattern)
done
if [ ! -x "${targets[0]}" ]; then
  echo "run-fuzz: no fuzz targets in $build/fuzz" >&2
  exit 1
fi

# The file readers' inputs are written to a file each time: keep those in memory.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

# An input that runs longer than this is a hang.
timeout=60
failed=()
summary=()
mkdir -p "$build/logs"
for target in "${targets[@]}"; do
  name="$(basename "$target")"
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  log="$build/logs/$name.log"
  mkdir -p "$corpus" "$artifacts"
  echo "== $name: $seconds s"
  # The script programs leave objects that nothing deletes, as scripts may (the target does
  # not count them as leaks): libFuzzer need not run each again to look for leaks, and the
  # process grows by what they leave, up to twenty megabytes a program (edges: 4 GB in 300 s).
  # A frame of theirs may step and draw a million entities (an emitter of a thousand particles
  # listed a hundred times under an entity listed ten times, as scenes may list them), a minute's
  # work under the sanitizers on a busy machine.
  limits="-timeout=$timeout"
  case "$name" in fuzz_script_*) limits="-detect_leaks=0 -rss_limit_mb=6144 -timeout=$((timeout * 3))" ;; esac
  # The engine's log lines go to closed streams; libFuzzer's own report still shows.
  status=ok
  if ! KORV_FUZZ_SEEDS="$corpus" ALSOFT_DRIVERS=null "$target" -max_total_time="$seconds" \
      -close_fd_mask=3 -print_final_stats=1 $limits -artifact_prefix="$artifacts" "$corpus" 2>&1 | tee "$log"; then
    failed+=("$name")
    status=FAILED
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  summary+=("$(printf '%-28s %8s runs in %5s s  %s' "$name" "${runs:-?}" "$seconds" "$status")")
done

echo "== inputs run per target (script targets: programs)"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "run-fuzz: failures in ${failed[*]} (inputs kept in $build/artifacts, output in $build/logs)" >&2
  exit 1
fi
echo "run-fuzz: ${#targets[@]} targets ran $seconds s each without a failure"
