#!/bin/sh
# install-sarif-multitool.sh DIR: installs Microsoft's SARIF validator, npm's
# @microsoft/sarif-multitool, into DIR (a build folder) unless it is there, and prints the path of
# its program. npm is the machine's, or Debian's (scripts/ensure-packages.sh); everything npm says
# goes to stderr.
set -eu
dir=$1
version=5.7.0
program="$dir/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
if [ ! -x "$program" ] || [ ! -f "$dir/.version-$version" ]; then
    # A node.js of the machine's own brings its npm; otherwise Debian's.
    command -v npm >/dev/null 2>&1 || "$(dirname "$0")/ensure-packages.sh" npm
    mkdir -p "$dir"
    npm install --prefix "$dir" --no-audit --no-fund --no-save \
        "@microsoft/sarif-multitool@$version" 1>&2
    # npm may leave the package's own chmod undone (its install scripts are not trusted).
    chmod u+x "$program"
    touch "$dir/.version-$version"
fi
echo "$program"
