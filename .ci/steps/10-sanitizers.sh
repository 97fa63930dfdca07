#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
#   bash .ci/steps/10-sanitizers.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-deps.sh test
cmake --preset asan
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan
