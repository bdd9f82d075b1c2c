# shellcheck shell=bash
# Bash completion of vibdesc: its commands, each command's options and their values, and lint's
# check names. All are read from the vibdesc being completed (its --help, its commands' --help,
# `vibdesc lint --list-checks` where that exists), so the completion follows the tool.

# The commands that `vibdesc --help` lists under "Commands:".
_vibdesc_commands() {
    "$1" --help 2>/dev/null | awk '/^Commands:/ { on = 1; next } on && NF == 0 { exit } on { print $1 }'
}

# A command's options, one "NAMES[ VALUE]" per line as its --help gives them ("-o,--output OUT").
_vibdesc_option_lines() {
    "$1" "$2" --help 2>/dev/null | awk '
        /^Options:/ { on = 1; next }
        /^[^ ]/ { on = 0 }
        on && /^  -/ { sub(/^  /, ""); sub(/  .*/, ""); print }'
}

# Lint's check names: the first word of each line of --list-checks, else the "Checks:" list of
# lint's --help.
_vibdesc_checks() {
    local listed
    if listed=$("$1" lint --list-checks 2>/dev/null) && [[ -n $listed ]]; then
        awk '{ print $1 }' <<<"$listed"
    else
        "$1" lint --help 2>/dev/null |
            awk '/^Checks:/ { on = 1; next } on && NF == 0 { exit } on { print $1 }'
    fi
}

_vibdesc() {
    # _init_completion -s sets split, which is kept local here.
    # shellcheck disable=SC2034
    local cur prev words cword split=false
    if declare -F _init_completion >/dev/null; then
        # -s: "--format=s" is the option --format and the value "s".
        _init_completion -s || return
    else
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        # Without bash-completion, "=" breaks words: "--format", "=", "s".
        if [[ $cur == "=" ]]; then
            cur="" prev=${COMP_WORDS[COMP_CWORD - 1]}
        elif [[ $prev == "=" ]] && ((COMP_CWORD >= 2)); then
            prev=${COMP_WORDS[COMP_CWORD - 2]}
        fi
    fi
    local tool=${words[0]}
    COMPREPLY=()

    if ((cword == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "$(_vibdesc_commands "$tool") --help" -- "$cur")
        return
    fi
    local command=${words[1]}

    # The value of the option before: the choices its help names ("TEXT:{json,text}",
    # "text|json"), check names for an option that takes a CHECK, nothing for a number, TOML
    # files for --config, files for the rest.
    if [[ $prev == -* ]]; then
        local line names value
        while IFS= read -r line; do
            names=${line%% *}
            [[ ,$names, == *",$prev,"* ]] || continue
            value=${line#"$names"}
            value=${value# }
            if [[ -z $value || $value == Excludes:* ]]; then
                break  # a flag: no value
            elif [[ $value == N:* || $value == "N" ]]; then
                return  # a number: nothing to offer
            elif [[ $prev == --config ]]; then
                # A configuration: TOML files, and the folders on the way to one.
                if declare -F _filedir >/dev/null; then
                    _filedir toml
                else
                    mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.toml' -- "$cur")
                fi
            elif [[ $value == CHECK* || $prev == --enable || $prev == --disable ]]; then
                # Check names go comma-separated: complete the one after the last comma.
                local done=""
                [[ $cur == *,* ]] && done=${cur%,*},
                mapfile -t COMPREPLY < <(compgen -P "$done" -W "$(_vibdesc_checks "$tool")" \
                    -- "${cur##*,}")
                [[ ${#COMPREPLY[@]} -gt 0 ]] && compopt -o nospace 2>/dev/null
                [[ ${#COMPREPLY[@]} -eq 1 ]] && compopt +o nospace 2>/dev/null
            elif [[ $value == *"{"*"}"* ]]; then
                value=${value#*\{}
                value=${value%\}*}
                mapfile -t COMPREPLY < <(compgen -W "${value//,/ }" -- "$cur")
            elif [[ $value == *"|"* ]]; then
                mapfile -t COMPREPLY < <(compgen -W "${value//|/ }" -- "$cur")
            elif declare -F _filedir >/dev/null; then
                _filedir
            else
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            fi
            return
        done < <(_vibdesc_option_lines "$tool" "$command")
    fi

    if [[ $cur == -* ]]; then
        local options
        # The option lines, and any other option that the help text names (plot's --compare form).
        options=$({
            _vibdesc_option_lines "$tool" "$command" | awk '{ gsub(/,/, " ", $1); print $1 }'
            "$tool" "$command" --help 2>/dev/null | grep -Eo -- '--[a-z][a-z-]*'
        } | tr ' ' '\n' | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    if declare -F _filedir >/dev/null; then
        _filedir
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -F _vibdesc vibdesc
