#!/bin/sh
# run_neovim_test.sh NVIM VIBDESC TEST_DIR WORK_DIR
# Runs neovim_test.lua in a headless Neovim on a copy of data/typing.xml in WORK_DIR, where
# Neovim's own state and logs go too.
set -eu
nvim=$1 vibdesc=$2 tests=$3 work=$4
rm -rf "$work"
mkdir -p "$work/home"
cp "$tests/data/typing.xml" "$work/typing.xml"
XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/home" XDG_STATE_HOME="$work/home" \
    XDG_CACHE_HOME="$work/home" VIBDESC="$vibdesc" VIBDESC_FILE="$work/typing.xml" \
    timeout 120 "$nvim" --headless -u NONE -i NONE -n -c "luafile $tests/neovim_test.lua"
