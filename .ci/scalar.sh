#!/usr/bin/env bash
# The build with the scalar kernels only (VEL_FORMAT_SIMD=scalar): all unit
# tests, including the check that the library holds no vector scan, then two
# libFuzzer harnesses on a scalar fuzz build for a bounded time each.
#
#   VEL_FUZZ_SECONDS   seconds per harness (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset scalar
VEL_FUZZ_PRESET=fuzz-scalar VEL_FUZZ_HARNESSES="fuzz_parse_format fuzz_spec_paths" \
  bash .ci/fuzz.sh
