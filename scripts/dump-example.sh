#!/bin/sh
# The first command: installs what is missing (Debian 12), builds the library and vibdesc, and
# prints the records of the bundled example as JSON. Arguments replace the example and are taken
# relative to the current directory, e.g.
#   scripts/dump-example.sh --format text my-vibrators.xml
# Stdout holds the tool's output and nothing else; all set-up talk goes to stderr.
# BUILD_DIR (default: build-example, relative to the source tree; a folder of its own, so that the
# by-hand build in build/ keeps its tests) and the usual CC/CXX/CXXFLAGS select the build.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-build-example}"
(
    cd "$root"
    scripts/ensure-packages.sh cmake make g++ libxml2-dev libfast-float-dev \
        android-liblog-dev libcli11-dev nlohmann-json3-dev libdtl-dev libtoml11-dev
    # Only the tool is built, so the test packages are not needed; scripts/test.sh turns them on.
    echo "building vibdesc in $build/ ..." >&2
    # CMAKE_ARGS holds several arguments.
    # shellcheck disable=SC2086
    cmake -S . -B "$build" -DBUILD_TESTING=OFF ${CMAKE_ARGS:-} >/dev/null
    cmake --build "$build" --target vibdesc -j "$(scripts/jobs.sh)" >/dev/null
) >&2
case "$build" in
    /*) vibdesc="$build/tools/vibdesc/vibdesc" ;;
    *) vibdesc="$root/$build/tools/vibdesc/vibdesc" ;;
esac
if [ "$#" -eq 0 ]; then
    cd "$root"
    set -- examples/vibrators.xml
fi
exec "$vibdesc" dump "$@"
