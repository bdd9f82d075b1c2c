#!/bin/sh
# Builds libxml2 2.15.4 from Debian unstable's source package (the one behind libxml2-16) and
# installs it into DIR/prefix (DIR: the first argument, default build-libxml2), for building the
# project against a newer libxml2 than Debian 12's. The source comes through apt-get source with a
# private apt configuration under DIR: the machine's own sources stay as they are. Only what the
# project uses is built: the parser and tree with threads (the concurrency tests), SAX1
# (xmlParseFile, in the benchmarks), iconv (declared encodings) and HTML (the plot tests read the
# index page); no Python, no compression, validation, schemas, XPath or output. A prefix that
# already holds this version, built with the same compiler and flags, is kept.
# CC and LIBXML2_CFLAGS (default gcc and -O2 -g) choose the compiler and its flags, for instance
# clang and -fsanitize=thread for a libxml2 whose own accesses ThreadSanitizer sees.
# LIBXML2_VERSION=2.9.14 builds Debian 12's own version instead, from its source package in
# bookworm, the same way (for a build of it with other flags than the system's).
# Prints the prefix; the build's log stays in DIR.
set -eu
cd "$(dirname "$0")/.."
version="${LIBXML2_VERSION:-2.15.4}"
case "$version" in
    2.15.4) suite=unstable package="libxml2=$version+dfsg-1" ;;
    2.9.14) suite=bookworm package="libxml2/bookworm" ;;
    *) echo "no Debian source package known for libxml2 $version" >&2; exit 1 ;;
esac
dir="${1:-build-libxml2}"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
prefix="$dir/prefix"
cc="${CC:-gcc}"
cflags="${LIBXML2_CFLAGS:--O2 -g}"
flavour="$version $cc $cflags"

if [ -x "$prefix/bin/xml2-config" ] && [ "$("$prefix/bin/xml2-config" --version)" = "$version" ] &&
    [ "$(cat "$prefix/flavour" 2>/dev/null)" = "$flavour" ] &&
    printf '#include <libxml/xmlversion.h>\n#ifndef LIBXML_HTML_ENABLED\n#error\n#endif\n' |
    gcc -E -I"$prefix/include/libxml2" - >/dev/null 2>&1; then
    echo "$prefix"
    exit 0
fi

scripts/ensure-packages.sh dpkg-dev debian-archive-keyring make gcc pkg-config >&2
command -v "$cc" >/dev/null || { echo "no compiler $cc" >&2; exit 1; }

apt="$dir/apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/etc"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    >"$apt/etc/sources.list"
set -- -o "Dir::Etc::SourceList=$apt/etc/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"

source="$dir/source"
rm -rf "$source" "$prefix"
mkdir -p "$source"
apt-get "$@" update >"$dir/apt-update.log" 2>&1 ||
    { cat "$dir/apt-update.log" >&2; exit 1; }
(cd "$source" && apt-get "$@" source "$package") >"$dir/apt-source.log" 2>&1 ||
    { cat "$dir/apt-source.log" >&2; exit 1; }
tree="$source/libxml2-$version+dfsg"
# Debian's patches leave the autotools' outputs older than their inputs: they are up to date all
# the same, and make must not try to regenerate them.
touch -c "$tree/aclocal.m4"
touch -c "$tree/configure" "$tree/config.h.in"
find "$tree" -name Makefile.in -exec touch -c {} +

mkdir -p "$dir/obj"
(
    cd "$dir/obj"
    "$tree/configure" --prefix="$prefix" --disable-static --with-minimum --with-threads \
        --with-sax1 --with-iconv --with-html --without-python --without-docs CC="$cc" \
        CFLAGS="$cflags"
    make -j4
    make install
) >"$dir/build.log" 2>&1 || { tail -n 40 "$dir/build.log" >&2; exit 1; }
rm -f "$prefix"/lib/*.la
echo "$flavour" >"$prefix/flavour"
echo "$prefix"
