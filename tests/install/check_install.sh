#!/bin/sh
# check_install.sh BUILD_DIR SOURCE_DIR LIBDIR CXX CXXFLAGS
# Installs BUILD_DIR into a temporary prefix, then builds the consumer against the installed tree
# through pkg-config and through find_package, and runs both and the installed vibdesc on the
# example. The library must find its log stand-in, and the tool its library, from the prefix.
set -eu
build=$1 source=$2 libdir=$3 cxx=$4 cxxflags=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
example="$source/examples/vibrators.xml"
expected="status 0: LRA_MAIN ERM_AUX"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Runs a consumer; its stdout must be the expected line, and the library's log must reach stderr
# through the installed log stand-in.
check_consumer() {
    out=$("$1" "$example" 2>"$work/stderr") || fail "$1 exited with $?: $(cat "$work/stderr")"
    [ "$out" = "$expected" ] || fail "$1 printed '$out', expected '$expected'"
    grep -q "^E/KelVibratorDescParser: ParseSingleVibratorDesc parse:" "$work/stderr" ||
        fail "$1: no log line from the installed log library: $(cat "$work/stderr")"
    echo "ok: $1"
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    fail "cmake --install: $(cat "$work/install.log")"
for file in include/kel_vibrator_desc.h "$libdir/lib_kel_vibrator_desc.so" \
    "$libdir/lib_kel_vibrator_desc.so.1" "$libdir/libkel_host_log.so.1" bin/vibdesc \
    "$libdir/pkgconfig/kel_vibrator_desc.pc" \
    "$libdir/cmake/KelVibratorDesc/KelVibratorDescConfig.cmake"; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
done
[ -L "$prefix/$libdir/lib_kel_vibrator_desc.so" ] || fail "the development link is no symlink"

# pkg-config, the way a Makefile would use it.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
# shellcheck disable=SC2046,SC2086
$cxx $cxxflags -std=c++17 "$source/tests/install/consumer.cpp" -o "$work/consumer-pkg-config" \
    $(pkg-config --cflags --libs kel_vibrator_desc) -Wl,-rpath,"$prefix/$libdir" ||
    fail "building the consumer with pkg-config"
check_consumer "$work/consumer-pkg-config"

# find_package, from a CMake project of the consumer's own.
cmake -S "$source/tests/install/consumer" -B "$work/consumer-build" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
    >"$work/configure.log" 2>&1 || fail "configuring the consumer: $(cat "$work/configure.log")"
cmake --build "$work/consumer-build" >"$work/build.log" 2>&1 ||
    fail "building the consumer with find_package: $(cat "$work/build.log")"
check_consumer "$work/consumer-build/consumer"

# The installed tool runs from the prefix.
"$prefix/bin/vibdesc" dump --log-level none "$example" >"$work/dump.json" ||
    fail "the installed vibdesc failed"
grep -q '"type": "ERM_AUX"' "$work/dump.json" || fail "the installed vibdesc printed no records"
# The schema for editors is installed, and is the one that the tool prints.
schema="$prefix/share/kel_vibrator_desc/kel_vibrator_desc.xsd"
[ -e "$schema" ] || fail "not installed: the schema"
"$prefix/bin/vibdesc" schema | cmp -s - "$schema" || fail "vibdesc schema differs from $schema"
echo "ok: $prefix/bin/vibdesc"
