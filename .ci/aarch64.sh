#!/usr/bin/env bash
# The aarch64 build: cross-compiled with Debian's g++-aarch64-linux-gnu and
# UndefinedBehaviorSanitizer (the cross compiler's libubsan), with its unit
# tests and the replays of the library's fuzz harnesses (their corpora and
# seeded mutations, each input against an inaccessible page) run under
# qemu-aarch64-static (qemu-user-static).  GoogleTest is built for the target
# from the sources that libgtest-dev ships in /usr/src/googletest.  Installs
# the cross compiler and qemu when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || missing+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64-static >/dev/null 2>&1 || missing+=(qemu-user-static)
[[ -f /usr/src/googletest/CMakeLists.txt ]] || missing+=(libgtest-dev)
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

gtest="$PWD/build/aarch64-googletest"
if [[ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]]; then
  cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build"
  cmake --install "$gtest/build" >/dev/null
fi

cmake --workflow --preset aarch64
