#!/bin/sh
# Installs what is missing (Debian 12), then configures, builds and runs every test.
# BUILD_DIR (default: build) and the usual CC/CXX/CXXFLAGS select the build.
set -eu
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh cmake make g++ binutils pkg-config libxml2-dev libgtest-dev \
    libfast-float-dev android-liblog-dev libcli11-dev nlohmann-json3-dev locales-all libpng-dev \
    librsvg2-bin help2man man-db bash-completion blueprint-tools mini-soong libxml2-utils \
    python3-jsonschema git pre-commit tmux libdtl-dev libtoml11-dev neovim dpkg-dev \
    libcpp-httplib-dev chromium chromium-driver python3-selenium fonts-dejavu-core
# (mini-soong runs dpkg-architecture, which its package does not pull in; the browser tests of
# vibdesc view draw their text in DejaVu, which chromium only recommends.)
build="${BUILD_DIR:-build}"
# CMAKE_ARGS holds several arguments.
# shellcheck disable=SC2086
cmake -S . -B "$build" -DKEL_VIBDESC_WERROR=ON -DBUILD_TESTING=ON ${CMAKE_ARGS:-}
jobs=$(scripts/jobs.sh)
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
