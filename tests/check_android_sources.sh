#!/bin/sh
# check_android_sources.sh SOURCE_DIR FILE...
# Fails when Android.bp in SOURCE_DIR does not name one of the FILEs (paths relative to
# SOURCE_DIR, the sources that CMake builds) or names a .cpp file that does not exist.
set -eu
cd "$1"
shift
status=0
for file in "$@"; do
    grep -q "\"$file\"" Android.bp || { echo "Android.bp does not name $file"; status=1; }
done
# A genrule's output (out: [...]) is made in the build, not kept in the tree.
for file in $(grep -v '^ *out:' Android.bp | grep -o '"[^"]*\.cpp"' | tr -d '"'); do
    [ -f "$file" ] || { echo "Android.bp names $file, which does not exist"; status=1; }
done
[ "$status" -ne 0 ] || echo "Android.bp names all $# sources that CMake builds"
exit "$status"
