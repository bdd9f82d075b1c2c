#!/bin/bash
# check_completion_tmux.sh VIBDESC COMPLETION
# Types into a real interactive bash under a pseudo-terminal (tmux), with bash-completion loaded,
# and reads the screen: "--format=s<TAB>", "--color=<TAB><TAB>", "--enable a,<TAB>" complete, and
# "--<TAB><TAB>" lists each option once.
set -eu
vibdesc=$1 completion=$2
work=$(mktemp -d)
socket="vibdesc-completion-$$"
# shellcheck disable=SC2317  # run by the trap
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/bin"
ln -s "$vibdesc" "$work/bin/vibdesc"
cat >"$work/bashrc" <<RC
PS1='$ '
PATH="$work/bin:\$PATH"
bind 'set show-all-if-ambiguous off' 2>/dev/null
. /usr/share/bash-completion/bash_completion
. "$completion"
RC
tmux -L "$socket" -f /dev/null new-session -d -x 250 -y 60 -s check \
    "env -i HOME=$work TERM=xterm PATH=/usr/bin:/bin bash --noprofile --rcfile $work/bashrc -i"
status=0
screen() { tmux -L "$socket" capture-pane -p -t check; }
# type KEYS...: sends them, and waits until the screen has stood still for a second (the
# completion runs vibdesc, which a sanitizer's build or a busy machine slows), at most 60 s.
type_keys() {
    tmux -L "$socket" send-keys -t check "$@"
    local before="" now still=0 waited=0
    while [ "$still" -lt 5 ] && [ "$waited" -lt 300 ]; do
        sleep 0.2
        now=$(screen)
        if [ "$now" = "$before" ]; then still=$((still + 1)); else still=0; fi
        before=$now
        waited=$((waited + 1))
    done
}
clear_line() { type_keys C-u C-l; }
# The prompt line after typing: the shell's last "$ " line.
last_line() { screen | grep '^\$ ' | tail -n 1; }
# The shell is up when its prompt shows.
for _ in $(seq 100); do screen | grep -q '^\$' && break; sleep 0.2; done
# expect_line TEXT KEYS...: typing KEYS leaves TEXT on the command line.
expect_line() {
    local text=$1
    shift
    clear_line
    type_keys "$@"
    [[ "$(last_line)" == "\$ $text"* ]] || { echo "typing $* gives '$(last_line)', not '$text'"; status=1; }
}
expect_line "vibdesc lint --format=sarif" "vibdesc lint --format=s" Tab
expect_line "vibdesc plot --scale=per-wave" "vibdesc plot --scale=p" Tab
expect_line "vibdesc lint --enable no-number,trailing-text" "vibdesc lint --enable no-number,trail" Tab
# A check completed alone ends its word: the next key stands after a space.
expect_line "vibdesc lint --enable no-number x" "vibdesc lint --enable no-num" Tab x
# --color=<TAB><TAB> lists the three values.
clear_line
type_keys "vibdesc lint --color=" Tab Tab
for value in auto always never; do
    screen | grep -qw -- "$value" || { echo "--color=<TAB><TAB> does not list '$value': $(screen)"; status=1; }
done
# Each option once.
clear_line
type_keys "vibdesc lint --" Tab Tab
count=$(screen | grep -o -- '--werror' | wc -l)
[ "$count" -eq 1 ] || { echo "--<TAB><TAB> lists --werror $count times: $(screen)"; status=1; }
exit $status
