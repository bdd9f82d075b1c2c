#!/bin/sh
# check_textconv.sh VIBDESC SOURCE_DIR
# Runs README's `git diff` textconv recipe in a scratch repository, as a reviewer would meet it:
# a deleted sample, a changed sample and a broken file each show in `git diff`, no line names
# git's temporary file, and without vibdesc on the PATH `git diff` fails instead of passing.
set -eu
vibdesc=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/repo/vendor/etc"
ln -s "$vibdesc" "$work/bin/vibdesc"
status=0
fail() { echo "$1"; status=1; }

# The recipe as README gives it: the shell block that sets diff.vibdesc.textconv.
awk '/^```sh$/ { block = ""; on = 1; next }
     /^```$/ { if (on && block ~ /diff\.vibdesc\.textconv/) printf "%s", block; on = 0; next }
     on { block = block $0 "\n" }' "$source/README.md" >"$work/recipe.sh"
grep -q textconv "$work/recipe.sh" || { echo "README has no textconv recipe"; exit 1; }

cd "$work/repo"
git init -q .
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 PATH="$work/bin:$PATH"
sh "$work/recipe.sh"
file=vendor/etc/vibrators.xml
cp "$source/examples/vibrators.xml" "$file"
git add -A
git -c user.name=t -c user.email=t@t commit -qm example

# review CASE PATTERN...: `git diff` of the working file shows every extended-regex PATTERN.
review() {
    name=$1
    shift
    git diff >"$work/diff.txt" 2>&1 || fail "$name: git diff failed: $(cat "$work/diff.txt")"
    for pattern in "$@"; do
        grep -Eq -- "$pattern" "$work/diff.txt" ||
            fail "$name: git diff does not show /$pattern/: $(cat "$work/diff.txt")"
    done
    ! grep -Eq '^[-+].*(/tmp/|\.xml:)' "$work/diff.txt" ||
        fail "$name: git diff names a temporary file: $(cat "$work/diff.txt")"
    git checkout -q -- "$file"
}

# The strong slot's click loses its sample 0.68, and only that wave's lines change.
sed 's/0, 0.58, 0.68, 0.399/0, 0.58, 0.399/' "$source/examples/vibrators.xml" >"$file"
review "a deleted sample" '^-        wave 1: 9 samples' '^\+        wave 1: 8 samples' \
    '^\+          0, 0.58, 0.399, 0,'
[ "$(grep -c '^[-+] ' "$work/diff.txt")" -eq 4 ] ||
    fail "a deleted sample: more than the wave's lines changed: $(cat "$work/diff.txt")"

sed 's/0, 0.58, 0.68, 0.399/0, 0.58, 0.67, 0.399/' "$source/examples/vibrators.xml" >"$file"
review "a changed sample" '^-          0, 0.58, 0.68, 0.399' '^\+          0, 0.58, 0.67, 0.399' \
    '^\+        wave 1: 9 samples, digest'

head -c 2000 "$source/examples/vibrators.xml" >"$file"
review "a broken file" '^\+not read: not a well-formed XML document' '^-  vibrator 1: LRA_MAIN'

# Without vibdesc the diff must fail, not show nothing or every line removed.
sed 's/0.68/0.67/' "$source/examples/vibrators.xml" >"$file"
if PATH=$(dirname "$(command -v git)"):/bin:/usr/bin git diff >"$work/diff.txt" 2>&1; then
    fail "without vibdesc on the PATH, git diff passes: $(cat "$work/diff.txt")"
fi
exit $status
