#!/bin/bash
# check_completion.sh VIBDESC COMPLETION SOURCE_DIR
# Completes command lines with the bash completion as bash-completion would, and fails unless it
# offers every command of `vibdesc --help`, every option of each command's --help, the values of
# a few options, and for lint's checks every check that lint reports on examples/mistakes.xml.
set -eu
vibdesc=$1 completion=$2 source=$3
if [ -f /usr/share/bash-completion/bash_completion ]; then
    # shellcheck disable=SC1091
    . /usr/share/bash-completion/bash_completion
fi
# shellcheck disable=SC1090
. "$completion"
status=0

# The words offered for the command line "$@", the last word being completed.
complete_words() {
    COMP_WORDS=("$vibdesc" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _vibdesc
    printf '%s\n' "${COMPREPLY[@]}"
}

# offers WORD COMMAND-LINE...: fails unless completing COMMAND-LINE offers WORD.
offers() {
    local word=$1
    shift
    complete_words "$@" | grep -qx -- "$word" ||
        { echo "completing 'vibdesc $*' does not offer '$word'"; status=1; }
}

commands=$("$vibdesc" --help | awk '/^Commands:/ { on = 1; next } on && NF == 0 { exit } on { print $1 }')
[ -n "$commands" ] || { echo "vibdesc --help lists no commands"; exit 1; }
for command in $commands; do
    offers "$command" ""
    offers "$command" "${command:0:1}"
    for option in $("$vibdesc" "$command" --help | grep -Eo -- '--[a-z][a-z-]*' | sort -u); do
        offers "$option" "$command" --
    done
done
offers json dump --format ""
offers text lint --format t
offers per-wave plot --scale p
offers shared plot --scale ""

checks=$(_vibdesc_checks "$vibdesc")
"$vibdesc" lint --format json "$source/examples/mistakes.xml" >"${TMPDIR:-/tmp}/completion.$$" || true
reported=$(grep -o '"check": "[^"]*"' "${TMPDIR:-/tmp}/completion.$$" | cut -d'"' -f4 | sort -u)
rm -f "${TMPDIR:-/tmp}/completion.$$"
[ -n "$reported" ] || { echo "lint reports nothing on examples/mistakes.xml"; exit 1; }
for check in $reported; do
    grep -qx -- "$check" <<<"$checks" || { echo "the completion does not know the check '$check'"; status=1; }
done
# Every lint option that takes a check completes the check names.
for option in $(_vibdesc_option_lines "$vibdesc" lint | awk '$2 ~ /^CHECK/ { print $1 }
        $1 ~ /--(enable|disable)$/ { print $1 }' | tr ',' ' '); do
    [[ $option == --* ]] || continue
    for check in $reported; do offers "$check" lint "$option" ""; done
done
# --config offers TOML files (and folders), no other file; a number offers nothing.
scratch=$(mktemp -d)
mkdir "$scratch/sub"
: >"$scratch/vibdesc.toml"
: >"$scratch/vibrators.xml"
offers "$scratch/vibdesc.toml" lint --config "$scratch/"
offers "$scratch/sub" fmt --config "$scratch/"
if complete_words lint --config "$scratch/" | grep -q 'vibrators\.xml'; then
    echo "completing 'vibdesc lint --config DIR/' offers a file that is no TOML"
    status=1
fi
for option in --width --indent; do
    [ -z "$(complete_words fmt "$option" "")" ] ||
        { echo "completing 'vibdesc fmt $option' offers words for a number"; status=1; }
done
rm -rf "$scratch"

[ "$status" -ne 0 ] || echo "the completion offers $(echo "$commands" | wc -w) commands, their options and $(echo "$checks" | wc -l) checks"
exit "$status"
