#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the fuzz preset) and runs each one from its
# seed corpus for a bounded time.  Any crash, sanitizer report, leak, hang or
# broken invariant fails the run.  The tracked corpus is never written: each
# harness works on a copy in a temporary directory.  Crash inputs are kept in
# build/fuzz/artifacts/.
#
#   VEL_FUZZ_SECONDS    seconds per harness (default 30)
#   VEL_FUZZ_PRESET     the configure and build preset (default fuzz; fuzz-scalar
#                       builds the library with its scalar kernels)
#   VEL_FUZZ_HARNESSES  the harnesses to run, by name (default all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${VEL_FUZZ_SECONDS:-30}
preset=${VEL_FUZZ_PRESET:-fuzz}
cmake --preset "$preset"
cmake --build --preset "$preset"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$PWD/build/$preset/artifacts"
mkdir -p "$artifacts"
# A small quarantine keeps six back-to-back runs well inside memory limits.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

harnesses=${VEL_FUZZ_HARNESSES:-$(for source in fuzz/fuzz_*.cpp; do basename "$source" .cpp; done)}
failed=()
for harness in $harnesses; do
  mkdir "$work/$harness"
  cp fuzz/corpus/"$harness"/* "$work/$harness/"
  echo "-- $harness (${seconds}s)"
  dict=fuzz/format.dict
  [[ $harness == fuzz_tool_* ]] && dict=fuzz/tool.dict # the tool reads C sources
  if build/"$preset"/fuzz/"$harness" -max_total_time="$seconds" -timeout=10 -max_len=1024 \
      -dict="$dict" -print_final_stats=1 -artifact_prefix="$artifacts/$harness-" \
      "$work/$harness" >"$work/$harness.log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$work/$harness.log" || true
  else
    tail -n 40 "$work/$harness.log"
    failed+=("$harness")
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing failed: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
echo "fuzzing passed"
