#!/bin/sh
# ci-fresh-machine.sh: README's two commands, scripts/dump-example.sh and scripts/test.sh, as root
# on a fresh machine of this machine's Debian release, so that no install step that they need can
# go missing unnoticed: a chroot that debootstrap --variant=minbase makes from the machine's own
# apt sources, holding a clone of the checked-out commit in root's home, where a newcomer clones
# it and where no other user may enter (/root, mode 700). The chroot lives in BUILD_DIR (default
# build-ci-fresh); /proc and /dev are mounted into it for the run and unmounted on every way out.
# It is removed after a run that passes; a failing one leaves it, unmounted, with its logs.
# Needs root.
set -eu
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "ci-fresh-machine.sh needs root (debootstrap, mount, chroot)" >&2; exit 1; }
scripts/ensure-packages.sh debootstrap debian-archive-keyring git python3

dir="${BUILD_DIR:-build-ci-fresh}"
case "$dir" in *[!A-Za-z0-9_./-]*) echo "no such folder name, please: $dir" >&2; exit 1 ;; esac
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
root="$dir/root"

# Everything mounted under the chroot, innermost first. /dev is mounted recursively and made a
# slave, so that unmounting its copy never reaches the machine's own /dev.
unmount_all() {
    awk -v prefix="$root/" 'index($2, prefix) == 1 { print $2 }' /proc/self/mounts | sort -r |
        while read -r mount; do umount "$mount" || umount -l "$mount"; done
}
unmount_all
if awk -v prefix="$root/" 'index($2, prefix) == 1 { found = 1 } END { exit !found }' \
    /proc/self/mounts; then
    echo "cannot unmount what a former run left mounted under $root" >&2
    exit 1
fi
# --one-file-system: never into anything still mounted.
rm -rf --one-file-system "$root"
trap unmount_all EXIT
trap 'exit 1' HUP INT TERM

# The machine's own release and Debian mirrors, as its apt sources name them.
# shellcheck disable=SC1091
. /etc/os-release
arch=$(dpkg --print-architecture)
# apt-get fills in the $(FIELD)s.
# shellcheck disable=SC2016
sources=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Identifier: Packages' "Architecture: $arch" 'Origin: Debian' | sort -u)
mirror=$(echo "$sources" | awk -v release="$VERSION_CODENAME" '$2 == release { print $1; exit }')
[ -n "$mirror" ] || { echo "no Debian $VERSION_CODENAME among the apt sources" >&2; exit 1; }
echo "debootstrap --variant=minbase $VERSION_CODENAME from $mirror into $root/"
debootstrap --variant=minbase "$VERSION_CODENAME" "$root" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
    { tail -n 30 "$dir/debootstrap.log" >&2; exit 1; }
# The same sources as the machine (its release, updates and security), and no service started by
# a package's installation.
echo "$sources" | awk '{ print "deb " $1 " " $2 " " $3 }' >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# and its hosts file, which an installed machine has and debootstrap makes none of: without
# it "localhost" names nothing, and the browser tests cannot reach their chromedriver.
cp /etc/hosts "$root/etc/hosts"
# The machine's own trust anchors, as a fresh machine of its kind has them (npm reaches its
# registry through them): the local certificates that update-ca-certificates adds whenever a
# package installs ca-certificates, and the bundle made from them.
if [ -d /usr/local/share/ca-certificates ]; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp -R /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
if [ -f /etc/ssl/certs/ca-certificates.crt ]; then
    mkdir -p "$root/etc/ssl/certs"
    cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
fi
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

# A test that runs the tool as another user, or reaches the tree through a folder that only its
# owner may enter, fails here as it fails for a newcomer.
chmod 700 "$root/root"
src=/root/lib_kel_vibrator_desc
git clone --quiet --no-hardlinks "$PWD" "$root$src"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"

# As a newcomer runs them, in a login's plain environment; KEL_JOBS_MAX and the machine's
# NODE_EXTRA_CA_CERTS pass on.
in_chroot() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        ${KEL_JOBS_MAX:+KEL_JOBS_MAX="$KEL_JOBS_MAX"} \
        ${NODE_EXTRA_CA_CERTS:+NODE_EXTRA_CA_CERTS="$NODE_EXTRA_CA_CERTS"} \
        /bin/sh -c "cd $src && $1"
}
echo "in the chroot: scripts/dump-example.sh"
in_chroot scripts/dump-example.sh >"$dir/example.json"
python3 -c 'import json, sys; sys.exit(len(json.load(open(sys.argv[1]))) != 2)' "$dir/example.json" ||
    { echo "scripts/dump-example.sh printed no two records:" >&2; cat "$dir/example.json" >&2; exit 1; }
echo "in the chroot: scripts/test.sh"
in_chroot scripts/test.sh

unmount_all
rm -rf --one-file-system "$dir"
echo "README's two commands pass on a fresh Debian $VERSION_CODENAME"
