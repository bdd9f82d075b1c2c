#!/bin/sh
# full-help.sh VIBDESC --help|--version
# vibdesc's whole help as one text, for help2man to make the manual page of: the tool's own
# --help, then each command's --help in a section of its own ("*vibdesc lint*", which help2man
# makes the section VIBDESC LINT; a plain "vibdesc lint:" would be a subsection of the section
# before it, the tool's ENVIRONMENT). The commands are the ones that `vibdesc --help` lists, so
# the page follows the tool.
set -eu
vibdesc=$1
[ "${2:-}" != "--version" ] || exec "$vibdesc" --version
"$vibdesc" --help
commands=$("$vibdesc" --help | awk '/^Commands:/ { on = 1; next } on && NF == 0 { exit } on { print $1 }')
[ -n "$commands" ] || { echo "full-help.sh: no commands in vibdesc --help" >&2; exit 1; }
for command in $commands; do
    echo
    echo "*vibdesc $command*"
    echo
    # CLI11's help: the description and the usage line, then paragraphs under headings such as
    # "Options:". Each heading becomes one of the command's own ("vibdesc lint checks:").
    "$vibdesc" "$command" --help | awk -v command="vibdesc $command" '
        /^[A-Z][a-z ]*:$/ {
            heading = tolower(substr($0, 1, length($0) - 1))
            if (heading == "positionals") heading = "arguments"
            print command " " heading ":"
            next
        }
        /^Usage: / { print "" }
        /^[^ ]/ { print "  " $0; next }
        { print }'
done
