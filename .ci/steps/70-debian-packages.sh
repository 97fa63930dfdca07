#!/usr/bin/env bash
# The Debian packages: a release build for /usr makes them with `cpack -G DEB`, lintian finds no
# errors in them, and they are unpacked into a scratch root where a C program built through
# pkg-config, the tests/consumer project built through find_package, a host loading
# libKorvelPallisk.so by name, the packaged pallisk command and the packaged korvel Python module
# all whiten the sample alike.
#   bash .ci/steps/70-debian-packages.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

# dpkg-shlibdeps and CPack need file and binutils (readelf) besides dpkg-dev.
tools/install-packages.sh --no-install-recommends cmake make g++ binutils dpkg-dev file lintian pkg-config python3 \
  pybind11-dev python3-dev python3-numpy

build=build/ci-deb
rm -rf "$build"
# Bounded: about 2 minutes to build without the tests on 2 cores.
timeout 600 cmake -S . -B "$build" --preset release -DCMAKE_INSTALL_PREFIX=/usr -DKORVEL_BUILD_TESTS=OFF \
  -DKORVEL_BUILD_PYTHON=ON
timeout 900 cmake --build "$build" -j"$(nproc)"
(cd "$build" && timeout 600 cpack -G DEB)
debs=("$build"/*.deb)
ls -l "${debs[@]}"
timeout 600 lintian --fail-on error "${debs[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
for deb in "${debs[@]}"; do dpkg -x "$deb" "$root"; done
libdir="$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
export LD_LIBRARY_PATH="$libdir"
sample=samples/harbour.bmp

# The packaged command.
"$root/usr/bin/pallisk" "$sample" "$work/from_cli.bmp" 30

# C through pkg-config, as a Makefile would.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
cc -std=c11 -Wall -Werror tests/consumer/consumer.c -o "$work/consumer_pkg_config" \
   $(pkg-config --cflags --libs korvelpallisk)
"$work/consumer_pkg_config" "$sample" "$work/from_pkg_config.bmp"

# C and C++ through find_package.
cmake -S tests/consumer -B "$work/cmake" -DCMAKE_PREFIX_PATH="$root/usr" \
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/consumer_c" "$sample" "$work/from_find_package_c.bmp"
"$work/cmake/consumer_cpp" "$sample" "$work/from_find_package_cpp.bmp"

# A host that loads the library by its link name, which the development package provides.
python3 - "$sample" "$work/from_dlopen.bmp" <<'PY'
import ctypes, sys
pallisk = ctypes.CDLL("libKorvelPallisk.so").Pallisk
pallisk.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int32]
path = lambda p: ctypes.create_string_buffer((p + "\0").encode("utf-16-le"))
answer = pallisk(path(sys.argv[1]), path(sys.argv[2]), 30)
sys.exit(0 if answer == 999 else f"Pallisk: have {answer}, want 999")
PY

# The Python module, imported from the scratch root by Debian's interpreter.
PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 - "$sample" "$work" <<'PY'
import sys, korvel
sample, work = sys.argv[1], sys.argv[2]
assert korvel.__file__.startswith(work), korvel.__file__
korvel.whiten(sample, f"{work}/from_python.bmp", 30)
answer = korvel.pallisk(sample, f"{work}/from_python_pallisk.bmp", 30)
sys.exit(0 if answer == 999 else f"korvel.pallisk: have {answer}, want 999")
PY

for output in from_pkg_config from_find_package_c from_find_package_cpp from_dlopen from_python \
              from_python_pallisk; do
  cmp "$work/from_cli.bmp" "$work/$output.bmp"
done
echo "Debian packages built, lint-free of errors, and used through pkg-config, find_package, dlopen" \
     "and Python"
