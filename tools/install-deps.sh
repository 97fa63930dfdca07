#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those missing: tools/install-deps.sh build|test
set -euo pipefail
packages=(cmake g++ make)
case "${1:-build}" in
  # The korvel Python module and its tests (pytest, Pillow as an oracle, a Dask cluster);
  # ImageMagick and Pillow are also the wide reading's peers (tests/interop/wide_peers_test.py).
  test) packages+=(libgtest-dev libstb-dev pybind11-dev python3-dev python3-numpy python3-pil
                   python3-pytest python3-distributed imagemagick) ;;
esac
"$(dirname "$0")/install-packages.sh" "${packages[@]}"
