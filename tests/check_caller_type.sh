#!/bin/sh
# check_caller_type.sh CXX CXXFLAGS INCLUDE_DIR SOURCE_DIR
# Compiles tests/caller_type_layouts.cpp once per layout with the build's compiler and flags: a
# caller's own VibratorTypeInfo that fits compiles without a warning, standard layout or not, and
# one that does not (the path elsewhere, the entry too short, the path not a std::string) stops at
# the layout check.
set -eu
cxx=$1 cxxflags=$2 include=$3 source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
compile() {
    # CXXFLAGS holds several words.
    # shellcheck disable=SC2086
    $cxx $cxxflags -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$include" \
        -DFITS=1 -DFITS_WITH_BASE=2 -DPATH_AT_40=3 -DTAIL_TOO_SHORT=4 -DPATH_NOT_A_STRING=5 \
        -DLAYOUT="$1" \
        "$source/tests/caller_type_layouts.cpp" >"$work/out.txt" 2>&1
}
for layout in FITS FITS_WITH_BASE; do
    if compile "$layout"; then
        echo "ok: $layout compiles"
    else
        echo "FAILED: $layout, which fits, does not compile cleanly:"
        cat "$work/out.txt"
        status=1
    fi
done
for layout in PATH_AT_40 TAIL_TOO_SHORT PATH_NOT_A_STRING; do
    if compile "$layout"; then
        echo "FAILED: $layout compiles"
        status=1
    elif ! grep -q "caller's VibratorTypeInfo layout" "$work/out.txt"; then
        echo "FAILED: $layout stops elsewhere than at the layout check:"
        cat "$work/out.txt"
        status=1
    else
        echo "ok: $layout stops at the layout check"
    fi
done
exit $status
