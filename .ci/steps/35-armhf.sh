#!/usr/bin/env bash
# The whole test suite cross-built for 32-bit ARM (hard float) and run under qemu-arm: results
# must match x86-64 bit for bit, rescaling included, with a 32-bit size_t and pointer.
#   bash .ci/steps/35-armhf.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-packages.sh --no-install-recommends cmake make g++-arm-linux-gnueabihf libc6-dev-armhf-cross qemu-user googletest
# About 4 minutes to build and 1 to test on 2 cores.
tools/test-preset.sh armhf
