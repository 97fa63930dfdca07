#!/usr/bin/env bash
# The whole test suite cross-built for 32-bit ARM (hard float) and run under qemu-arm: results
# must match x86-64 bit for bit, rescaling included, with a 32-bit size_t and pointer.
#   bash .ci/steps/35-armhf.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

tools/install-packages.sh --no-install-recommends cmake make g++-arm-linux-gnueabihf libc6-dev-armhf-cross qemu-user googletest

timeout 900 cmake --preset armhf
timeout 1200 cmake --build --preset armhf -j"$(nproc)"
timeout 900 ctest --preset armhf
