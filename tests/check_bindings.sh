#!/bin/sh
# check_bindings.sh ORDER PROGRAM [EMULATOR...]
# Starts the test PROGRAM (through EMULATOR when cross-compiled) with every symbol bound at once
# and the loader's bindings shown, and fails when the library or the program binds a symbol of
# namespace std to liblog: Debian's liblog exports copies of std::string members, which on 32-bit
# ARM have no unwind tables, so an exception thrown in them ends the process. ORDER "liblog-first"
# also demands that PROGRAM needs liblog ahead of the C++ library (libstdc++, or libc++), the order
# in which those copies come first in the process's scope; "any" takes the order as it is.
set -eu
order=$1 program=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$order" = liblog-first ]; then
    readelf -d "$program" | awk '/NEEDED/ { print NR, $NF }' >"$work/needed"
    log=$(awk '/\[liblog\.so/ { print $1; exit }' "$work/needed")
    # The C++ library: libstdc++, or LLVM's libc++ in a build with it.
    cxx=$(awk '/\[lib(stdc\+\+|c\+\+)\.so/ { print $1; exit }' "$work/needed")
    if [ -z "$log" ] || [ -z "$cxx" ] || [ "$log" -gt "$cxx" ]; then
        echo "FAILED: $program does not need liblog ahead of the C++ library:"
        cat "$work/needed"
        exit 1
    fi
fi

# Every symbol bound at start, each binding shown; under the emulator through qemu's -E, which
# gives the variables to the emulated program's loader and not to the emulator's own.
if [ "$#" -eq 0 ]; then
    set -- env LD_BIND_NOW=1 LD_DEBUG=bindings
else
    set -- "$@" -E LD_BIND_NOW=1 -E LD_DEBUG=bindings
fi
"$@" "$program" --gtest_list_tests >/dev/null 2>"$work/bindings" ||
    { echo "FAILED: $program --gtest_list_tests"; tail -n 20 "$work/bindings"; exit 1; }
name=$(basename "$program")
# "binding file FILE [N] to FILE [N]: normal symbol ...", where a FILE's path may hold a space.
grep -E "binding file .*(/lib_kel_vibrator_desc\.so[.0-9]*|/$name) \[[0-9]+\] to " \
    "$work/bindings" >"$work/ours" || true
grep -q "lib_kel_vibrator_desc.* to .*libxml2" "$work/ours" ||
    { echo "FAILED: the loader showed no binding of the library (LD_DEBUG ignored?)"; exit 1; }
if grep -E " to .*/liblog\.so[.0-9]* \[[0-9]+\]: normal symbol \`_ZN?K?S[a-z]" "$work/ours"; then
    echo "FAILED: the calls above bind to liblog's copies of the C++ library"
    exit 1
fi
echo "ok: $name and the library bind no symbol of namespace std to liblog"
