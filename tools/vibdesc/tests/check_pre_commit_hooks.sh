#!/bin/sh
# check_pre_commit_hooks.sh VIBDESC SOURCE_DIR VERSION
# README's pre-commit configuration, used as written: its rev must be the release tag of VERSION
# (v and the version), and pre-commit, installed as a project's git hook, fetches both hooks from
# a clone of the hooks' repository at that tag. A commit of a description file in fmt's layout
# without lint errors goes through; one that is not in the layout, or has a lint error, is
# stopped with fmt's diff or lint's diagnostic and commits nothing.
set -eu
vibdesc=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}
# Fails with WHAT unless FILE holds a line that matches PATTERN.
expect() {
    grep -q -- "$2" "$3" || fail "$1: $(cat "$3")"
}
mkdir -p "$work/bin" "$work/hooks" "$work/project/vendor/etc"
ln -s "$vibdesc" "$work/bin/vibdesc"
export PATH="$work/bin:$PATH" PRE_COMMIT_HOME="$work/cache" GIT_CONFIG_GLOBAL=/dev/null \
    GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t GIT_COMMITTER_NAME=t \
    GIT_COMMITTER_EMAIL=t@t

# README's block, the yaml one after the paragraph that offers the hooks.
awk '/offers the hooks `vibdesc-lint`/ { section = 1 } section && /^```$/ && code { exit }
     code { print } section && /^```yaml$/ { code = 1 }' "$source/README.md" >"$work/readme.yaml"
for hook in vibdesc-lint vibdesc-fmt; do
    expect "README's pre-commit configuration does not name $hook" "- id: $hook\$" \
        "$work/readme.yaml"
done
rev=$(sed -n 's/^ *rev: *//p' "$work/readme.yaml")
[ "$rev" = "v$version" ] || fail "README's pre-commit rev is '$rev', not the release tag v$version"

# The hooks' repository as a release makes it: its .pre-commit-hooks.yaml at the tag.
cp "$source/.pre-commit-hooks.yaml" "$work/hooks/"
git -C "$work/hooks" init -q
git -C "$work/hooks" add .pre-commit-hooks.yaml
git -C "$work/hooks" commit -qm hooks
git -C "$work/hooks" tag "v$version"

cd "$work/project"
git init -q
{
    echo "repos:"
    sed "s|<this repository>|$work/hooks|" "$work/readme.yaml"
} >.pre-commit-config.yaml
pre-commit install >"$work/out.txt" 2>&1 || fail "pre-commit install: $(cat "$work/out.txt")"
git add .pre-commit-config.yaml
git commit -qm config >"$work/out.txt" 2>&1 ||
    fail "committing the configuration: $(cat "$work/out.txt")"

# Commits FILE (under vendor/etc/) staged alone; its status is git commit's.
commit() {
    git add "vendor/etc/$1"
    git commit -m "$1" >"$work/out.txt" 2>&1
}
"$vibdesc" fmt "$source/examples/vibrators.xml" >vendor/etc/vibrators.xml 2>/dev/null ||
    fail "vibdesc fmt examples/vibrators.xml"
commit vibrators.xml || fail "the hooks stop a clean file: $(cat "$work/out.txt")"
expect "lint's hook did not pass it" '^vibdesc lint\.*Passed' "$work/out.txt"
expect "fmt's hook did not pass it" '^vibdesc fmt\.*Passed' "$work/out.txt"
echo "ok: a clean file is committed"

stopped() {
    if commit "$1"; then fail "the hooks let $1 through: $(cat "$work/out.txt")"; fi
    git diff --cached --quiet HEAD && fail "$1 was not staged"
    [ "$(git log --format=%s -1)" != "$1" ] || fail "$1 was committed"
    git reset -q
}
cp "$source/examples/vibrators.xml" vendor/etc/vibrators_unformatted.xml
stopped vibrators_unformatted.xml
expect "fmt's hook did not stop it" '^vibdesc fmt\.*Failed' "$work/out.txt"
expect "fmt's hook does not show its diff" '^+++ vendor/etc/vibrators_unformatted.xml (formatted)' \
    "$work/out.txt"
echo "ok: a file not in fmt's layout is stopped"

cp "$source/examples/mistakes.xml" vendor/etc/vibrator_mistakes.xml
stopped vibrator_mistakes.xml
expect "lint's hook did not stop it" '^vibdesc lint\.*Failed' "$work/out.txt"
expect "lint's hook does not show its diagnostics" 'vibrator_mistakes.xml:[0-9]*:[0-9]*: error:' \
    "$work/out.txt"
echo "ok: a file with a lint error is stopped"
