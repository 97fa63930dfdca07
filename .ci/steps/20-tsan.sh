#!/usr/bin/env bash
# Threads under ThreadSanitizer: eight concurrent Pallisk calls on files of their own, every
# output compared byte for byte (tests/threads/), and the command's batch mode with its worker
# threads (tests/cli/batch_test.cpp). The signal tests stay out: the sanitizer delivers a signal
# only at a call it intercepts, and a read inside fread is none, so the run would wait for ever.
# Bounded: one build of the tests and the command, one test run.
#   bash .ci/steps/20-tsan.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-deps.sh test
cmake --preset tsan
cmake --build --preset tsan -j"$(nproc)"
timeout 900 ctest --preset tsan
