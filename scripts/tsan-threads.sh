#!/bin/sh
# CI: the thread tests under ThreadSanitizer against libxml2 built with ThreadSanitizer, from
# Debian's source packages by scripts/build-libxml2.sh (2.15.4 from unstable, 2.9.14 from
# bookworm), so that the races of libxml2's own set-up and allocator are seen too, not only the
# library's. The library, the tests and each libxml2 are built in DIR (the first argument,
# default build-ci-tsan-libxml2; JOBS, default all processors, bounds the build's jobs); any
# report fails the run.
set -eu
cd "$(dirname "$0")/.."
dir="${1:-build-ci-tsan-libxml2}"
scripts/ensure-packages.sh clang libclang-rt-14-dev >&2
flags="-fsanitize=thread -g -O1"
for version in 2.15.4 2.9.14; do
    libxml2=$(CC=clang LIBXML2_VERSION="$version" LIBXML2_CFLAGS="$flags" \
        scripts/build-libxml2.sh "$dir/libxml2-$version")
    build="$dir/build-$version"
    rm -rf "$build"
    PKG_CONFIG_PATH="$libxml2/lib/pkgconfig" CC=clang CXX=clang++ CXXFLAGS="$flags" \
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DKEL_VIBDESC_WERROR=ON \
        -DKEL_VIBDESC_TOOLS=OFF -DCMAKE_PREFIX_PATH="$libxml2"
    cmake --build "$build" -j "${JOBS:-$(nproc)}" --target kel_vibdesc_tests
    tests="$build/tests/kel_vibdesc_tests"
    ldd "$tests" | grep -F "$libxml2/lib/libxml2.so" ||
        { echo "$tests does not load $libxml2/lib/libxml2.so" >&2; exit 1; }
    # The thread tests alone, so that libxml2 is first used by all of their threads at once.
    # Before 2.13, libxml2's own set-up races with another user of it that starts at the same
    # time, whatever the library does (README: libxml2 versions).
    filter='Concurrency.*'
    [ "$version" != 2.9.14 ] || filter='Concurrency.*-Concurrency.AnotherUserOfLibxml2*'
    TSAN_OPTIONS="halt_on_error=1:exitcode=66" "$tests" --gtest_filter="$filter"
done
