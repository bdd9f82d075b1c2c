#!/bin/sh
# Runs Debian's shellcheck over every shell script of the tree: each file that git knows (tracked
# or new, not ignored) whose first line is a shell's #! line, whose name ends in .sh or .bash, or
# that names its shell in a "# shellcheck shell=..." line near its top (as the bash completion
# does). Lists the scripts it checked on stderr.
set -eu
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh shellcheck
list=$(mktemp)
trap 'rm -f "$list"' EXIT
git ls-files --cached --others --exclude-standard | while IFS= read -r file; do
    [ -f "$file" ] || continue
    case "$file" in
        *.sh | *.bash)
            echo "$file"
            continue
            ;;
    esac
    if head -n 1 "$file" | grep -Eq '^#! *[^ ]*/(env +)?(sh|bash|dash|ksh|mksh|posh)( |$)' ||
        head -n 5 "$file" | grep -Eq '^# shellcheck shell='; then
        echo "$file"
    fi
done | sort -u >"$list"
[ -s "$list" ] || { echo "no shell scripts found" >&2; exit 1; }
tr '\n' '\0' <"$list" | xargs -0 shellcheck
echo "shellcheck: $(wc -l <"$list") scripts clean: $(tr '\n' ' ' <"$list")" >&2
