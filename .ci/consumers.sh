#!/usr/bin/env bash
# Installs the library into temporary prefixes, shared and static, and builds
# and runs its consumers against each: (a) a C11 program compiled with
# pkg-config, (b) a CMake project using find_package(vel_format CONFIG) and
# vel_format::vel_format, (c) that project against the static library; and
# the README's examples/hello both ways; (d) units checked by the installed
# compiler plugins, found with pkg-config and with vel_format_check_formats().
# The static configuration also builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { printf '\n-- consumers: %s\n' "$*"; }
fail() {
    echo "consumers: $*" >&2
    exit 1
}

# build NAME CMAKE-ARGS...: configures and builds in $work/build-NAME.
build() {
    local name=$1
    shift
    cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_C_COMPILER=gcc \
        -DCMAKE_CXX_COMPILER=g++ "$@" >/dev/null
    cmake --build "$work/build-$name"
}

# install_into NAME: into $work/NAME, a prefix that the configuration never saw.
install_into() {
    cmake --install "$work/build-$1" --prefix "$work/$1" >/dev/null
}

step "shared library: build and install"
build shared -DCMAKE_BUILD_TYPE=Release -DVEL_FORMAT_BUILD_TESTS=OFF
install_into shared
prefix=$work/shared

# The files a user of the prefix relies on.
version=$(sed -n 's/^project(vel_format VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || fail "no version in project()"
for f in include/vel_format.h include/vel_format.hpp include/vel_format_version.h \
    include/vel_format_check.hpp include/vel_format_vocabulary.hpp include/vel_format_problems.hpp include/vel_format_grammar.hpp share/man/man3/vel_format_check.3 \
    include/vel_format_checked.h share/man/man7/vel_format_plugin.7 \
    "lib/libvel_format.so.$version" lib/pkgconfig/vel_format.pc \
    lib/cmake/vel_format/vel_formatConfig.cmake \
    lib/cmake/vel_format/vel_formatConfigVersion.cmake \
    lib/cmake/vel_format/vel_formatTargets.cmake \
    share/man/man3/vel_format.3 share/man/man3/vel_parse_fields.3 share/man/man3/vel_format.hpp.3 \
    share/doc/vel_format/README.md share/doc/vel_format/LICENSE \
    share/doc/vel_format/examples/render.c share/doc/vel_format/examples/hello/CMakeLists.txt; do
    [[ -f $prefix/$f ]] || fail "not installed: $f"
done
[[ $(readlink "$prefix/lib/libvel_format.so.0") == "libvel_format.so.$version" ]] ||
    fail "libvel_format.so.0 does not point at libvel_format.so.$version"
[[ $(readlink "$prefix/lib/libvel_format.so") == libvel_format.so.0 ]] ||
    fail "libvel_format.so does not point at libvel_format.so.0"
if [[ -d tools/vel-format ]]; then
    [[ -x $prefix/bin/vel-format ]] || fail "not installed: bin/vel-format"
    [[ -f $prefix/share/man/man1/vel-format.1 ]] || fail "not installed: man1/vel-format.1"
    # The installed tool finds the library of its own prefix.
    [[ $(env -u LD_LIBRARY_PATH "$prefix/bin/vel-format" --version) == *"$version"* ]] ||
        fail "the installed vel-format does not run or shows another version"
fi

step "(a) C11 program built with pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[[ $(pkg-config --modversion vel_format) == "$version" ]] || fail "pkg-config version"
[[ $(pkg-config --variable=prefix vel_format) == "$prefix" ]] ||
    fail "vel_format.pc names $(pkg-config --variable=prefix vel_format), not the prefix installed into"
# shellcheck disable=SC2046 # pkg-config's output is meant to be split
gcc -std=c11 -Wall -Wextra -Wpedantic -Werror tests/consumers/consumer.c \
    $(pkg-config --cflags --libs vel_format) -o "$work/consumer-pc"
LD_LIBRARY_PATH=$(pkg-config --variable=libdir vel_format) "$work/consumer-pc"

# The README's hello program, built as the README says.
hello_says="vel_format $version: 3 records; the second is a field of role V"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror examples/hello/hello.c $(pkg-config --cflags --libs vel_format) \
    -o "$work/hello-pc"
[[ $(LD_LIBRARY_PATH=$(pkg-config --variable=libdir vel_format) "$work/hello-pc") == "$hello_says" ]] ||
    fail "examples/hello/hello.c built with pkg-config does not print what the README shows"
# As the README says, the loader does not look in the prefix by itself; an
# rpath linked in lets the program run without LD_LIBRARY_PATH.
if env -u LD_LIBRARY_PATH "$work/hello-pc" >/dev/null 2>&1; then
    fail "hello found the library of a prefix the loader does not search"
fi
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror examples/hello/hello.c $(pkg-config --cflags --libs vel_format) \
    -Wl,-rpath,"$prefix/lib" -o "$work/hello-rpath"
[[ $(env -u LD_LIBRARY_PATH "$work/hello-rpath") == "$hello_says" ]] ||
    fail "hello linked with -Wl,-rpath does not run as the README says"

# consume NAME PREFIX TYPE: the CMake project against one prefix.
consume() {
    local name=$1 pfx=$2 type=$3
    cmake -S tests/consumers -B "$work/consumer-$name" -G Ninja -DCMAKE_C_COMPILER=gcc \
        -DCMAKE_CXX_COMPILER=g++ -DCMAKE_PREFIX_PATH="$pfx" -DEXPECT_TYPE="$type" >/dev/null
    cmake --build "$work/consumer-$name"
    "$work/consumer-$name/consumer"
    "$work/consumer-$name/consumer_cxx"
}

step "(b) CMake project with find_package, shared library"
consume shared "$prefix" SHARED_LIBRARY
cmake -S examples/hello -B "$work/hello-cmake" -G Ninja -DCMAKE_C_COMPILER=gcc \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/hello-cmake"
[[ $(env -u LD_LIBRARY_PATH "$work/hello-cmake/hello") == "$hello_says" ]] ||
    fail "examples/hello/CMakeLists.txt builds a hello that does not print what the README shows"
# Installed elsewhere, it keeps the rpath (CMAKE_INSTALL_RPATH_USE_LINK_PATH).
cmake --install "$work/hello-cmake" --prefix "$work/hello-installed" >/dev/null
[[ $(env -u LD_LIBRARY_PATH "$work/hello-installed/bin/hello") == "$hello_says" ]] ||
    fail "the installed hello of examples/hello/CMakeLists.txt does not find the library"
# The package promises compatibility within one major version only.
if cmake -S tests/consumers -B "$work/consumer-v1" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DWANT_VERSION=1.0 >/dev/null 2>&1; then
    fail "find_package(vel_format 1.0) accepted version $version"
fi

step "(d) format strings checked by the installed compiler plugins"
checked=tests/consumers/checked
said="anchor content must be a decimal width: '{[:wide}' [anchor]"
# plugin_check NAME CC HEADER: the plugin of compiler CC, whose plugin headers
# are at HEADER, through pkg-config and through the CMake package.
plugin_check() {
    local name=$1 cc=$2 header=$3 plugin
    plugin=$(pkg-config --variable="${name}_plugin" vel_format)
    if [[ -z $plugin ]]; then
        [[ -f $header ]] && fail "vel_format.pc names no $name plugin, though $header is there"
        echo "no $name plugin: the build had no $name plugin headers"
        return
    fi
    [[ -f $plugin ]] || fail "vel_format.pc names $plugin, which is not installed"
    # shellcheck disable=SC2046
    "$cc" -fsyntax-only -fplugin="$plugin" $(pkg-config --cflags vel_format) "$checked/report.c" ||
        fail "$cc with the $name plugin refuses a valid unit"
    # shellcheck disable=SC2046
    if "$cc" -fsyntax-only -fplugin="$plugin" -fplugin-arg-vel_format-errors -DBAD \
        $(pkg-config --cflags vel_format) "$checked/report.c" 2>"$work/$name.log"; then
        fail "$cc with the $name plugin passes a faulty format string"
    fi
    grep -qF "$said" "$work/$name.log" || fail "$cc with the $name plugin does not say: $said"
    cmake -S "$checked" -B "$work/checked-$name" -G Ninja -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$work/checked-$name" >/dev/null || fail "vel_format_check_formats() with $cc fails a valid unit"
    cmake -S "$checked" -B "$work/checked-$name-bad" -G Ninja -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_C_FLAGS=-DBAD -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    if cmake --build "$work/checked-$name-bad" >"$work/$name-cmake.log" 2>&1; then
        fail "vel_format_check_formats() with $cc builds a faulty format string"
    fi
    grep -qF "$said" "$work/$name-cmake.log" || fail "vel_format_check_formats() with $cc does not say: $said"
    echo "$name plugin: $plugin"
}
plugin_check gcc gcc "$(gcc -print-file-name=plugin)/include/gcc-plugin.h"
plugin_check clang clang "$(dirname "$(readlink -f "$(command -v clang)")")/../include/clang/Frontend/FrontendPluginRegistry.h"

step "static library: build, test and install"
build static -DCMAKE_BUILD_TYPE=Debug -DBUILD_SHARED_LIBS=OFF -DVEL_FORMAT_BUILD_TESTS=ON
if ! ctest --test-dir "$work/build-static" --output-on-failure -j "$(nproc)" >"$work/ctest-static.log"; then
    cat "$work/ctest-static.log"
    fail "tests of the static build failed"
fi
grep -E "tests passed|\(Skipped\)" "$work/ctest-static.log"
install_into static
[[ -f $work/static/lib/libvel_format.a ]] || fail "not installed: lib/libvel_format.a"
compgen -G "$work/static/lib/libvel_format.so*" >/dev/null && fail "static prefix holds a shared library"

step "(c) CMake project with find_package, static library"
consume static "$work/static" STATIC_LIBRARY
readelf -d "$work/consumer-static/consumer" | grep -q 'NEEDED.*libvel_format' &&
    fail "the static consumer needs libvel_format at run time"

step "all consumers passed"
