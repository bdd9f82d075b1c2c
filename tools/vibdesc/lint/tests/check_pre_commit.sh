#!/bin/sh
# check_pre_commit.sh VIBDESC SOURCE_DIR
# Runs the repository's vibdesc-lint hook with pre-commit itself (try-repo, on a copy of the
# source tree as a git repository) in a scratch project: a clean description file passes, one
# with an error fails the hook with lint's diagnostic, and files the hook does not match are left
# alone.
set -eu
vibdesc=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/hooks" "$work/project/vendor/etc"
ln -s "$vibdesc" "$work/bin/vibdesc"
export PATH="$work/bin:$PATH" PRE_COMMIT_HOME="$work/cache" GIT_CONFIG_GLOBAL=/dev/null \
    GIT_CONFIG_NOSYSTEM=1
# The hooks' repository: only its .pre-commit-hooks.yaml matters to pre-commit.
cp "$source/.pre-commit-hooks.yaml" "$work/hooks/"
git -C "$work/hooks" init -q
git -C "$work/hooks" add .pre-commit-hooks.yaml
git -C "$work/hooks" -c user.name=t -c user.email=t@t commit -qm hooks
cd "$work/project"
git init -q
cp "$source/examples/vibrators.xml" vendor/etc/vibrators.xml
cp "$source/examples/mistakes.xml" vendor/etc/vibrator_mistakes.xml
echo '<not-a-description/>' >vendor/etc/other.xml
git add -A
status=0
run() {
    pre-commit try-repo "$work/hooks" vibdesc-lint --files "$@" >"$work/out.txt" 2>&1
}
run vendor/etc/vibrators.xml vendor/etc/other.xml ||
    { echo "the hook fails on a clean file: $(cat "$work/out.txt")"; status=1; }
if run vendor/etc/vibrators.xml vendor/etc/vibrator_mistakes.xml; then
    echo "the hook passes a file with errors: $(cat "$work/out.txt")"
    status=1
fi
grep -q 'vibrator_mistakes.xml:[0-9]*:[0-9]*: error:' "$work/out.txt" ||
    { echo "the hook does not show lint's diagnostics: $(cat "$work/out.txt")"; status=1; }
exit $status
