#!/bin/sh
# check_mini_soong.sh SOURCE_DIR VERSION VIBDESC CXX LIBXML2_INCLUDE_DIR LIBXML2_LIBRARY [EMULATOR]
# Builds the library module of Android.bp with mini-soong (Debian's Makefile generator for
# Blueprint's C/C++ modules) against the host's libxml2 and liblog, then checks it as the CMake
# build is checked: exactly the two entry points exported, liblog needed, and the example's
# records through a small caller equal to what VIBDESC dump prints. A cross build (CXX a cross
# compiler, EMULATOR its emulator as one line of words) builds the module for its target, with
# the target's gcc and libraries, and runs the caller through the emulator.
#
# mini-soong leaves out some properties that the platform build honours; they are given here:
# cpp_std (it compiles C++11), version_script, header_libs (fast_float comes from the host),
# -Werror (it filters it out), and the include folders of liblog and libxml2.
set -eu
source=$(cd "$1" && pwd) version=$2 vibdesc=$(realpath "$3") cxx=$4
# The libxml2 that the CMake build uses, which need not be the system's.
libxml2_include=$5 libxml2_libdir=$(dirname "$6") emulator=${7:-}
multiarch=$("$cxx" -print-multiarch)
android_libdir="/usr/lib/$multiarch/android"
cc=gcc
if [ -n "$emulator" ]; then
    # mini-soong asks dpkg-architecture for the machine it builds for, unless told.
    DEB_HOST_MULTIARCH=$multiarch
    DEB_HOST_ARCH=$(dpkg-architecture -t "$multiarch" -q DEB_HOST_ARCH 2>/dev/null)
    export DEB_HOST_MULTIARCH DEB_HOST_ARCH
    cc="$("$cxx" -dumpmachine)-gcc"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# A copy of the tree, with the header library that the platform tree would provide.
(cd "$source" && tar -cf - --exclude='./build*' --exclude=./.git .) | tar -xf - -C "$work"
mkdir -p "$work/third_party/fast_float/include"
ln -s /usr/include/fast_float "$work/third_party/fast_float/include/fast_float"

cd "$work"
mini-soong Android.bp Makefile 2>mini-soong.log || fail "mini-soong: $(cat mini-soong.log)"
# mini-soong gives the shared library no dependency on its whole_static_libs: built first.
# It compiles with $(CC) and its C++ default library, so with gcc whatever compiler the rest uses.
make libkel_vibdesc_internal.a lib_kel_vibrator_desc.so CC="$cc" \
    CXXFLAGS="-std=c++17 -O2 -g -Werror" \
    LDFLAGS="-Wl,--version-script=src/exports.map -Wl,--no-undefined -L$libxml2_libdir \
        -Wl,-rpath,$libxml2_libdir" \
    liblog_INCLUDES="-I/usr/include/android" \
    libxml2_INCLUDES="-I$libxml2_include" \
    libkel_vibdesc_internal_SYSTEM_INCLUDES="-isystem third_party/fast_float/include" \
    lib_kel_vibrator_desc_soversion="$version" >make.log 2>&1 ||
    fail "building the library module: $(tail -n 40 make.log)"

library="$work/lib_kel_vibrator_desc.so.$version"
[ -f "$library" ] || fail "mini-soong built no $library"
sh "$source/tests/check_exports.sh" "$library" || fail "the exports of the mini-soong build"
readelf -d "$library" | grep -q 'NEEDED.*\[liblog\.so' || fail "the library does not need liblog"
readelf -d "$library" | grep -q "SONAME.*\[lib_kel_vibrator_desc\.so\.${version%%.*}\]" ||
    fail "the library's SONAME is not lib_kel_vibrator_desc.so.${version%%.*}"

# shellcheck disable=SC2046
"$cxx" -std=c++17 -O1 -I"$source/include" -I"$source/tools/vibdesc" -rdynamic \
    "$source/tests/android/records_caller.cpp" "$source/tools/vibdesc/dump/record_format.cpp" \
    "$source/tools/vibdesc/core/number_text.cpp" "$source/tools/vibdesc/core/json_text.cpp" \
    "$source/tools/vibdesc/core/text.cpp" \
    -o caller "$library" -Wl,-rpath,"$android_libdir" 2>caller.log ||
    fail "building the caller: $(cat caller.log)"
example=examples/vibrators.xml
# Runs the caller with the loader's variables VAR=VALUE... before it: under the emulator through
# qemu's -E, which gives them to the emulated program's loader and not to the emulator's own.
run_caller() {
    if [ -z "$emulator" ]; then
        env "$@" ./caller "$example"
        return
    fi
    for variable; do set -- "$@" -E "$variable"; shift; done
    # The emulator's words come first.
    # shellcheck disable=SC2086
    $emulator "$@" ./caller "$example"
}
run_caller LD_LIBRARY_PATH="$work:$android_libdir" >caller.json ||
    fail "the caller failed on $example"
# The loader's list of what it loads, as ldd shows it.
run_caller LD_TRACE_LOADED_OBJECTS=1 LD_LIBRARY_PATH="$work:$android_libdir" |
    grep -q "lib_kel_vibrator_desc.so.1 => $work/" || fail "the caller does not load the mini-soong build"
"$vibdesc" dump --log-level none "$example" >vibdesc.json || fail "vibdesc dump failed"
cmp -s caller.json vibdesc.json ||
    fail "the mini-soong build reads other records: $(diff caller.json vibdesc.json | head -n 20)"
echo "mini-soong build of lib_kel_vibrator_desc $version: exports and records as the CMake build's"
