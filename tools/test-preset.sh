#!/usr/bin/env bash
# Configures, builds and tests one preset, each stage bounded: tools/test-preset.sh PRESET
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: tools/test-preset.sh PRESET}
timeout 900 cmake --preset "$preset"
timeout 1200 cmake --build --preset "$preset" -j"$(nproc)"
timeout 900 ctest --preset "$preset"
