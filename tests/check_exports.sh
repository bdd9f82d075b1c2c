#!/bin/sh
# Fails when the library defines any dynamic symbol of its own beyond its two entry points.
# Symbols of namespace std and the linker's own are no part of the interface.
set -eu
lib="$1"
symbols=$(nm -D --defined-only "$lib" | awk '{print $NF}')
echo "$symbols" | grep -qx 'ParseVibratorDesc' || { echo "ParseVibratorDesc is not exported"; exit 1; }
echo "$symbols" | grep -q '^_Z23ParseSingleVibratorDesc' ||
    { echo "ParseSingleVibratorDesc is not exported"; exit 1; }
unexpected=$(echo "$symbols" | grep -v -x -e 'ParseVibratorDesc' -e '_Z23ParseSingleVibratorDesc.*' \
    -e '_init' -e '_fini' -e '_edata' -e '_end' -e '__bss_start' -e '_DYNAMIC' -e '_GLOBAL_OFFSET_TABLE_' \
    -e 'VERS_.*' -e '' | c++filt | grep -v '^std::' | grep -v '^\(vtable\|typeinfo\|typeinfo name\|guard variable\) for std::' || true)
if [ -n "$unexpected" ]; then
    echo "unexpected exported symbols in $lib:"
    echo "$unexpected"
    exit 1
fi
echo "exports of $lib: ParseVibratorDesc, ParseSingleVibratorDesc"
