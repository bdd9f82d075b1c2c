#!/bin/sh
# check_install.sh BUILD_DIR SOURCE_DIR LIBDIR CXX CXXFLAGS VERSION MANPAGE [TOOLCHAIN [EMULATOR
#     [DOCS_URI]]]
# Installs BUILD_DIR into a temporary prefix, then builds the consumer against the installed tree
# through pkg-config and through find_package, and runs both and the installed vibdesc on the
# example (when it was built); man (where MANPAGE is "yes": the build makes the page) and
# bash-completion must find the tool's manual page and completion. The library logs through
# Android's liblog, which it finds itself, and the tool finds its library from the prefix. A
# cross build gives its CMake toolchain file and its emulator (one line of words), through which
# every program built for it runs. DOCS_URI is the README's URI that the build was given, if any;
# else lint's links must lead to the installed README.
set -eu
build=$1 source=$2 libdir=$3 cxx=$4 cxxflags=$5 version=$6 manpage=$7 toolchain=${8:-}
emulator=${9:-} docs_uri=${10:-}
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
# through liblog, which writes "TAG P MM-DD hh:mm:ss pid tid message" there on a host.
check_consumer() {
    # The emulator's words, if any, come before the program.
    # shellcheck disable=SC2086
    out=$($emulator "$1" "$example" 2>"$work/stderr") || fail "$1 exited with $?: $(cat "$work/stderr")"
    [ "$out" = "$expected" ] || fail "$1 printed '$out', expected '$expected'"
    grep -Eq "^KelVibratorDescParser E [0-9-]+ [0-9:.]+ +[0-9]+ +[0-9]+ ParseSingleVibratorDesc parse:" \
        "$work/stderr" || fail "$1: no log line from liblog: $(cat "$work/stderr")"
    echo "ok: $1"
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    fail "cmake --install: $(cat "$work/install.log")"
for file in include/kel_vibrator_desc.h "$libdir/lib_kel_vibrator_desc.so" \
    "$libdir/lib_kel_vibrator_desc.so.1" "$libdir/pkgconfig/kel_vibrator_desc.pc" \
    "$libdir/cmake/KelVibratorDesc/KelVibratorDescConfig.cmake"; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
done
[ -L "$prefix/$libdir/lib_kel_vibrator_desc.so" ] || fail "the development link is no symlink"
# Android's liblog, and nothing of ours, serves the log.
readelf -d "$prefix/$libdir/lib_kel_vibrator_desc.so" >"$work/dynamic.txt"
grep -q 'NEEDED.*\[liblog\.so' "$work/dynamic.txt" || fail "the library does not need liblog"
! grep -q 'NEEDED.*host_log' "$work/dynamic.txt" || fail "the library needs a log stand-in"
for stand_in in "$prefix/$libdir"/*host_log*; do
    [ ! -e "$stand_in" ] || fail "a log stand-in is installed: $stand_in"
done

# pkg-config, the way a Makefile would use it, with the installed prefix alone on its path: the
# header needs nothing of libxml2, and the library brings liblog along.
export PKG_CONFIG_LIBDIR="$prefix/$libdir/pkgconfig"
unset PKG_CONFIG_PATH
[ "$(pkg-config --modversion kel_vibrator_desc)" = "$version" ] ||
    fail "pkg-config gives version $(pkg-config --modversion kel_vibrator_desc), not $version"
# Builds SOURCE into OUT against the installed tree: with pkg-config, the way a Makefile would use
# it, or with find_package, from a CMake project of the consumer's own. A consumer builds with
# the warnings that a HAL's build turns on, as errors.
warnings="-Wall -Wextra -Werror"
build_with_pkg_config() {
    # shellcheck disable=SC2046,SC2086
    $cxx $cxxflags $warnings -std=c++17 "$1" -o "$2" \
        $(pkg-config --cflags --libs kel_vibrator_desc) -Wl,-rpath,"$prefix/$libdir" ||
        fail "building $1 with pkg-config"
}
build_with_find_package() {
    cmake -S "$source/tests/install/consumer" -B "$2" -DCONSUMER_SOURCE="$1" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_CXX_FLAGS="$cxxflags $warnings" \
        ${toolchain:+"-DCMAKE_TOOLCHAIN_FILE=$toolchain"} \
        >"$work/configure.log" 2>&1 || fail "configuring $1: $(cat "$work/configure.log")"
    cmake --build "$2" >"$work/build.log" 2>&1 ||
        fail "building $1 with find_package: $(cat "$work/build.log")"
}

build_with_pkg_config "$source/tests/install/consumer.cpp" "$work/consumer-pkg-config"
check_consumer "$work/consumer-pkg-config"
build_with_find_package "$source/tests/install/consumer.cpp" "$work/consumer-build"
check_consumer "$work/consumer-build/consumer"

# README's caller example, as a newcomer would copy it, builds both ways and prints both records.
awk '/^## Using the library/ { section = 1 } section && /^```$/ && code { exit }
     code { print } section && /^```cpp$/ { code = 1 }' "$source/README.md" >"$work/readme_caller.cpp"
[ -s "$work/readme_caller.cpp" ] || fail "README has no caller example under 'Using the library'"
check_readme_caller() {
    # shellcheck disable=SC2086
    $emulator "$1" "$example" >"$work/readme.out" 2>/dev/null || fail "$1 exited with $?"
    if ! grep -q '^LRA_MAIN on kpx1: 48000 Hz' "$work/readme.out" ||
        ! grep -q '^ERM_AUX on ' "$work/readme.out"; then
        fail "$1 printed: $(cat "$work/readme.out")"
    fi
    echo "ok: $1"
}
build_with_pkg_config "$work/readme_caller.cpp" "$work/readme-pkg-config"
check_readme_caller "$work/readme-pkg-config"
build_with_find_package "$work/readme_caller.cpp" "$work/readme-build"
check_readme_caller "$work/readme-build/consumer"

# README's pkg-config recipe, as written with DIR the prefix: the program finds the library
# through its RUNPATH; without the -rpath line, through LD_LIBRARY_PATH.
awk '/pkg-config --cflags --libs kel_vibrator_desc/ { found = 1 } /^```sh$/ { block = "" }
     /^```$/ { if (found) { printf "%s", block; exit } block = "" }
     { block = block $0 "\n" }' "$source/README.md" | sed 1d >"$work/recipe.sh"
grep -q '^c++ .*my_hal.cpp' "$work/recipe.sh" ||
    fail "README has no pkg-config recipe: $(cat "$work/recipe.sh")"
unset LD_LIBRARY_PATH
sed -e "s|DIR/lib|$prefix/$libdir|g" -e "s|^c++ |$cxx $cxxflags $warnings |" \
    -e "s|my_hal.cpp|$work/readme_caller.cpp|" -e "s|-o my_hal|-o $work/recipe-rpath|" \
    "$work/recipe.sh" >"$work/recipe-rpath.sh"
sh -eu "$work/recipe-rpath.sh" || fail "README's pkg-config recipe: $(cat "$work/recipe-rpath.sh")"
check_readme_caller "$work/recipe-rpath"
sed -e 's|-Wl,-rpath,[^ ]*||' -e "s|-o $work/recipe-rpath|-o $work/recipe-env|" \
    "$work/recipe-rpath.sh" >"$work/recipe-env.sh"
sh -eu "$work/recipe-env.sh" || fail "README's pkg-config recipe without -rpath"
! readelf -d "$work/recipe-env" | grep -q 'R\(UN\)\?PATH' || fail "recipe-env has a RUNPATH"
export LD_LIBRARY_PATH="$prefix/$libdir"
check_readme_caller "$work/recipe-env"
unset LD_LIBRARY_PATH

# The installed tool, where it was built, runs from the prefix and knows its version.
[ -e "$prefix/bin/vibdesc" ] || { echo "no vibdesc in this build"; exit 0; }
vibdesc() {
    # shellcheck disable=SC2086
    $emulator "$prefix/bin/vibdesc" "$@"
}
[ "$(vibdesc --version)" = "vibdesc $version" ] || fail "vibdesc --version"
vibdesc dump --log-level none "$example" >"$work/dump.json" || fail "the installed vibdesc failed"
grep -q '"type": "ERM_AUX"' "$work/dump.json" || fail "the installed vibdesc printed no records"
# The schema for editors is installed, and is the one that the tool prints.
schema="$prefix/share/kel_vibrator_desc/kel_vibrator_desc.xsd"
[ -e "$schema" ] || fail "not installed: the schema"
vibdesc schema | cmp -s - "$schema" || fail "vibdesc schema differs from $schema"
echo "ok: $prefix/bin/vibdesc"

# lint's links lead to README as installed beside the tool, wherever the tree is (a copy under a
# name with a space too), and nowhere once README is gone: --explain then gives no link, SARIF
# neither informationUri nor helpUri.
check_links() {
    # shellcheck disable=SC2086
    $emulator "$1/bin/vibdesc" lint --explain no-number >"$work/explain.txt" ||
        fail "$1/bin/vibdesc lint --explain exited with $?"
    # shellcheck disable=SC2086
    $emulator "$1/bin/vibdesc" lint --format sarif "$example" >"$work/links.sarif" ||
        fail "$1/bin/vibdesc lint --format sarif exited with $?"
    if [ -n "$2" ]; then
        grep -qxF "More: $2#explain-no-number" "$work/explain.txt" ||
            fail "--explain does not lead to $2: $(cat "$work/explain.txt")"
        grep -qF "\"informationUri\": \"$2\"" "$work/links.sarif" ||
            fail "SARIF's informationUri is not $2: $(grep Uri "$work/links.sarif" | head -3)"
        grep -qF "\"helpUri\": \"$2#explain-no-number\"" "$work/links.sarif" ||
            fail "SARIF's helpUri is not $2#explain-no-number"
    else
        ! grep -q "More:" "$work/explain.txt" ||
            fail "--explain leads to a README that is not there: $(cat "$work/explain.txt")"
        ! grep -q "informationUri\|helpUri" "$work/links.sarif" ||
            fail "SARIF leads to a README that is not there: $(grep Uri "$work/links.sarif" | head -3)"
    fi
    echo "ok: links of $1/bin/vibdesc"
}
docs=share/doc/lib_kel_vibrator_desc/README.md
cmp -s "$prefix/$docs" "$source/README.md" || fail "not installed: $docs"
if [ -z "$docs_uri" ]; then
    real=$(realpath "$work")
    check_links "$prefix" "file://$real/prefix/$docs"
    cp -a "$prefix" "$work/moved prefix"
    check_links "$work/moved prefix" "file://$real/moved%20prefix/$docs"
    rm "$work/moved prefix/$docs"
    check_links "$work/moved prefix" ""
else
    echo "skipped: lint's links (the build names its README: $docs_uri)"
fi

# man finds the manual page in the installed tree.
if [ "$manpage" = yes ]; then
    [ -f "$prefix/share/man/man1/vibdesc.1" ] || fail "not installed: share/man/man1/vibdesc.1"
    MANPATH="$prefix/share/man" MANWIDTH=100 man vibdesc >"$work/man.txt" 2>&1 ||
        fail "man vibdesc: $(cat "$work/man.txt")"
    grep -q "vibdesc plot" "$work/man.txt" || fail "man vibdesc shows no plot command"
    echo "ok: man vibdesc"
else
    [ ! -e "$prefix/share/man/man1/vibdesc.1" ] || fail "a manual page that the build did not make"
    echo "skipped: man vibdesc (this build makes no manual page)"
fi

# bash-completion loads the installed completion on demand from the prefix's share/ (which
# /usr/local has in XDG_DATA_DIRS by default).
completion="$prefix/share/bash-completion/completions/vibdesc"
[ -f "$completion" ] || fail "not installed: share/bash-completion/completions/vibdesc"
if [ -f /usr/share/bash-completion/bash_completion ]; then
    XDG_DATA_DIRS="$prefix/share:/usr/share" PATH="$prefix/bin:$PATH" bash -c '. /usr/share/bash-completion/bash_completion &&
        __load_completion vibdesc && complete -p vibdesc' >"$work/complete.txt" 2>&1 ||
        fail "bash-completion does not load $completion: $(cat "$work/complete.txt")"
    grep -q "_vibdesc" "$work/complete.txt" || fail "bash-completion loaded another completion"
    echo "ok: bash completion"
fi
