#!/bin/sh
# check_android_bp.sh SOURCE_DIR VERSION [BPFMT]
# Fails when Android.bp is not as bpfmt formats it, when it states another version than VERSION
# (CMake's), or when it names a module that is neither defined in it nor one that the platform
# tree provides (liblog, libxml2).
set -eu
cd "$1"
version=$2 bpfmt=${3:-}
status=0

if [ -n "$bpfmt" ]; then
    diff=$("$bpfmt" -d Android.bp 2>&1) || { echo "bpfmt cannot parse Android.bp: $diff"; exit 1; }
    [ -z "$diff" ] || { echo "Android.bp is not as bpfmt formats it:"; echo "$diff"; status=1; }
else
    echo "bpfmt not found (Debian's blueprint-tools): formatting not checked"
fi

head -n 1 Android.bp | grep -q "^// lib_kel_vibrator_desc $version:" ||
    { echo "Android.bp's first line does not state version $version"; status=1; }
grep -q "KEL_VIBDESC_VERSION=\\\\\"$version\\\\\"" Android.bp ||
    { echo "Android.bp does not give vibdesc version $version"; status=1; }

# Module references: the string lists of the *_libs properties.
defined=$(grep -o '^ *name: "[^"]*"' Android.bp | sed 's/.*"\(.*\)"/\1/')
referenced=$(awk '
    /^ *(shared_libs|static_libs|whole_static_libs|header_libs): *\[/ { inlist = 1 }
    inlist { line = $0; while (match(line, /"[^"]*"/)) { print substr(line, RSTART + 1, RLENGTH - 2);
             line = substr(line, RSTART + RLENGTH) } }
    inlist && /\]/ { inlist = 0 }' Android.bp | sort -u)
for module in $referenced; do
    case "$module" in liblog | libxml2) continue ;; esac
    echo "$defined" | grep -qx "$module" ||
        { echo "Android.bp names module $module, which neither it nor the platform defines"; status=1; }
done
[ "$status" -ne 0 ] || echo "Android.bp: formatted, version $version, modules: $(echo "$referenced" | tr '\n' ' ')"
exit "$status"
