#!/bin/sh
# check_manual.sh VIBDESC MANPAGE SOURCE_DIR
# Fails unless the manual page, as man renders it, names every command that `vibdesc --help`
# lists, each in a section of its own, every option of each command's --help, every check of lint
# (its --list-checks where that exists, else its --help), the exit statuses and NO_COLOR under
# ENVIRONMENT, which holds no command; and unless every check that lint
# reports on examples/mistakes.xml is among the checks its help lists.
set -eu
vibdesc=$1 page=$2 source=$3
[ -s "$page" ] || { echo "no manual page at $page (is help2man installed?)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Wide lines, so that no name is hyphenated across two.
LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$page" >"$work/page.txt" 2>"$work/man.err" ||
    { cat "$work/man.err"; exit 1; }
status=0
expect() {
    grep -Fq -- "$1" "$work/page.txt" || { echo "the manual page does not name $2 '$1'"; status=1; }
}

commands=$("$vibdesc" --help | awk '/^Commands:/ { on = 1; next } on && NF == 0 { exit } on { print $1 }')
[ -n "$commands" ] || { echo "vibdesc --help lists no commands"; exit 1; }
for command in $commands; do
    expect "vibdesc $command" "the command"
    # Each command in a section of its own, not as a part of the one before it.
    heading=$(echo "vibdesc $command" | tr '[:lower:]' '[:upper:]')
    grep -qx -- "$heading" "$work/page.txt" ||
        { echo "the manual page has no section '$heading' for vibdesc $command"; status=1; }
    for option in $("$vibdesc" "$command" --help | grep -Eo -- '--[a-z][a-z-]*' | sort -u); do
        expect "$option" "the $command option"
    done
done

if "$vibdesc" lint --list-checks >"$work/checks" 2>/dev/null; then
    awk '{ print $1 }' "$work/checks" >"$work/names"
else
    "$vibdesc" lint --help |
        awk '/^Checks:/ { on = 1; next } on && NF == 0 { exit } on { print $1 }' >"$work/names"
fi
[ -s "$work/names" ] || { echo "lint names no checks"; exit 1; }
while read -r check; do expect "$check" "the check"; done <"$work/names"
"$vibdesc" lint --format json "$source/examples/mistakes.xml" >"$work/reported" || true
grep -o '"check": "[^"]*"' "$work/reported" | cut -d'"' -f4 | sort -u >"$work/reported-names"
[ -s "$work/reported-names" ] || { echo "lint reports nothing on examples/mistakes.xml"; exit 1; }
while read -r check; do
    grep -qx -- "$check" "$work/names" || { echo "lint reports '$check', which its help omits"; status=1; }
done <"$work/reported-names"

grep -qi "exit status" "$work/page.txt" || { echo "the manual page names no exit status"; status=1; }
expect "output that could not be written" "the exit status of a failed write,"
for section in EXAMPLES FILES "SEE ALSO"; do
    grep -q "^$section" "$work/page.txt" || { echo "the manual page has no $section"; status=1; }
done
expect "share/kel_vibrator_desc/kel_vibrator_desc.xsd" "the installed schema"
# The two suppressions stand apart, each in a paragraph of its own.
awk '/disable=CHECK/ { a = NR } /disable-file=CHECK/ { b = NR } END { exit !(a && b && b - a >= 2) }' \
    "$work/page.txt" || { echo "the manual page runs the two suppressions together"; status=1; }
expect "NO_COLOR" "the environment variable"
# ENVIRONMENT holds the environment alone: no command's usage stands in it.
awk '/^[A-Z]/ { on = $0 == "ENVIRONMENT" } on && /Usage: vibdesc/ { found = 1 } END { exit found }' \
    "$work/page.txt" || { echo "a command stands under ENVIRONMENT in the manual page"; status=1; }
[ "$status" -ne 0 ] || echo "the manual page names $(echo "$commands" | wc -w) commands and $(wc -l <"$work/names") checks"
exit "$status"
