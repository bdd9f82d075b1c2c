#!/bin/sh
# ci-abi.sh ABI [SUITE]: builds the project for another ABI that devices ship, with Debian's cross
# compiler and the target's multiarch packages (cmake/toolchains/), and runs its tests under
# qemu-user with warnings as errors. ABI: arm64 (arm64-v8a), armhf (armeabi-v7a) or i386 (x86).
# SUITE: "library" (default) builds the library alone, as HAL integrators build it, with its own
# tests; "whole" builds the tool too and runs every test. Installs what is missing (Debian 12),
# adding the ABI to dpkg's architectures. BUILD_DIR defaults to build-ci-ABI-SUITE.
set -eu
cd "$(dirname "$0")/.."
abi=$1 suite=${2:-library}
case "$abi" in
    arm64) triplet=aarch64-linux-gnu ;;
    armhf) triplet=arm-linux-gnueabihf ;;
    i386) triplet=i686-linux-gnu ;;
    *) echo "unknown ABI $abi: arm64, armhf or i386" >&2; exit 2 ;;
esac
case "$suite" in
    library) tools=OFF ;;
    whole) tools=ON ;;
    *) echo "unknown suite $suite: library or whole" >&2; exit 2 ;;
esac

if ! dpkg --print-foreign-architectures | grep -qx "$abi"; then
    [ "$(id -u)" -eq 0 ] || { echo "run as root, or: sudo dpkg --add-architecture $abi" >&2; exit 1; }
    dpkg --add-architecture "$abi"
    # The new architecture's package lists.
    apt-get update >&2
fi
packages="g++-$triplet qemu-user libxml2-dev:$abi libgtest-dev:$abi
    android-liblog-dev:$abi"
[ "$suite" = library ] || packages="$packages libpng-dev:$abi"
# Packages as words.
# shellcheck disable=SC2086
scripts/ensure-packages.sh $packages

build="${BUILD_DIR:-build-ci-$abi-$suite}"
rm -rf "$build"
# The tool's packages hidden from CMake in the library's build, as in the x86_64 one.
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_toml11=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON"
[ "$suite" = library ] || hidden=""
echo "== $abi, $suite suite, in $build/, with cmake/toolchains/$triplet.cmake"
BUILD_DIR="$build" CMAKE_ARGS="-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/toolchains/$triplet.cmake
    -DKEL_VIBDESC_TOOLS=$tools $hidden ${CMAKE_ARGS:-}" scripts/test.sh
# Each skipped test with its reason, the line after GoogleTest's "file:line: Skipped".
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } reason { print "skipped: " name ": " $0; reason = 0 }
    /: Skipped$/ { reason = 1 }' "$build/Testing/Temporary/LastTest.log"
if [ "$suite" = library ] && [ -e "$build/tools" ]; then
    echo "the library-only build built the tool" >&2
    exit 1
fi
# The build made what it was asked for, for the target and not for this machine.
machine=$(readelf -h "$build/lib_kel_vibrator_desc.so" | sed -n 's/^ *Machine: *//p')
echo "$build/lib_kel_vibrator_desc.so: $machine"
case "$abi:$machine" in
    arm64:AArch64 | armhf:ARM | i386:*80386*) ;;
    *) echo "$build/lib_kel_vibrator_desc.so is built for $machine, not $abi" >&2; exit 1 ;;
esac
rm -rf "$build"

# 32-bit x86 is built above as Android's x86 ABI is, with SSSE3; the library must build without
# warnings for a plain i686 as well, whose calling convention passes vectors otherwise.
if [ "$abi" = i386 ]; then
    cmake -S . -B "$build-i686" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$triplet.cmake" \
        -DCMAKE_CXX_FLAGS="" -DKEL_VIBDESC_WERROR=ON -DBUILD_TESTING=OFF -DKEL_VIBDESC_TOOLS=OFF \
        >/dev/null
    cmake --build "$build-i686" -j "$(scripts/jobs.sh)" --target kel_vibrator_desc
    rm -rf "$build-i686"
fi
