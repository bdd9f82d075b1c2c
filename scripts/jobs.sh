#!/bin/sh
# Prints how many jobs a build or ctest may run at once: the processors this process may run on
# (nproc follows its affinity mask), fewer where a cgroup's CPU quota (v2 cpu.max, v1
# cpu.cfs_quota_us) grants less time than that, and fewer where memory would not hold one
# compiler per GB (MemAvailable, or a cgroup memory limit below it). KEL_JOBS_MAX, where set,
# caps the count further, e.g. on a machine shared with others. Never less than 1.
set -eu
jobs=$(nproc)

lower() {
    n=$1
    [ "$n" -ge 1 ] || n=1
    if [ "$n" -lt "$jobs" ]; then jobs=$n; fi
}
# A quota of Q microseconds per period P allows ceil(Q / P) processors' worth of time.
quota() {
    if [ "$1" != max ] && [ "$1" -gt 0 ] 2>/dev/null && [ "$2" -gt 0 ]; then
        lower $((($1 + $2 - 1) / $2))
    fi
}

# Every cgroup on the way from this process's own to the root may hold a limit.
cgroup_dirs() {
    # $1: the hierarchy's mount point, $2: its controller name in /proc/self/cgroup (empty: v2)
    if [ -z "$2" ]; then
        path=$(sed -n 's/^0::\(.*\)/\1/p' /proc/self/cgroup)
    else
        path=$(awk -F: -v c="$2" '{ n = split($2, a, ","); for (i = 1; i <= n; i++)
            if (a[i] == c) print $3 }' /proc/self/cgroup | head -n 1)
    fi
    while :; do
        [ -d "$1$path" ] && echo "$1$path"
        [ -z "$path" ] || [ "$path" = / ] && break
        path=${path%/*}
    done
}

if [ -f /sys/fs/cgroup/cgroup.controllers ]; then
    for dir in $(cgroup_dirs /sys/fs/cgroup ""); do
        if [ -r "$dir/cpu.max" ]; then
            # shellcheck disable=SC2046
            quota $(cat "$dir/cpu.max")
        fi
        limit=$(cat "$dir/memory.max" 2>/dev/null || echo max)
        [ "$limit" = max ] || lower $((limit / 1073741824))
    done
else
    for dir in $(cgroup_dirs /sys/fs/cgroup/cpu cpu); do
        if [ -r "$dir/cpu.cfs_quota_us" ]; then
            quota "$(cat "$dir/cpu.cfs_quota_us")" "$(cat "$dir/cpu.cfs_period_us")"
        fi
    done
    for dir in $(cgroup_dirs /sys/fs/cgroup/memory memory); do
        limit=$(cat "$dir/memory.limit_in_bytes" 2>/dev/null || echo 0)
        # "No limit" is the largest page-aligned number, beyond what shell arithmetic holds.
        [ "${#limit}" -ge 19 ] || [ "$limit" -eq 0 ] || lower $((limit / 1073741824))
    done
fi

available=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
[ -z "$available" ] || lower "$available"
[ -z "${KEL_JOBS_MAX:-}" ] || lower "$KEL_JOBS_MAX"
echo "$jobs"
