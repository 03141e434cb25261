#!/usr/bin/env bash
# Builds the tests under ThreadSanitizer (the tsan preset) and runs them all,
# the many-thread parse test included; any reported race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset tsan
