#!/usr/bin/env bash
# A directory walk takes regular files only and walks no directory twice on
# one path: a FIFO would block it, and a link back to a directory on the way
# would repeat its files until the path grew too long.  A dangling link whose
# name would not be checked is no problem either.  The trees are made here,
# since the repository should hold none of these files.
# walk_special_files.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir -p piped looped/sub
printf '{:count/%%d}\n' >piped/ok.fmt
mkfifo piped/pipe.fmt
ln -s nowhere piped/README
printf '{:count/%%d}\n' >looped/sub/ok.fmt
ln -s .. looped/sub/up

failed=0
# expect NAME STATUS STDERR TREE: runs `check TREE` and compares.
expect() {
    local name=$1 want_status=$2 want_stderr=$3 tree=$4 status=0 stderr
    stderr=$(LC_ALL=C timeout 20 "$tool" check "$tree" 2>&1 >/dev/null) || status=$?
    if [[ $status != "$want_status" || $stderr != "$want_stderr" ]]; then
        printf '%s: status %s (expected %s), standard error:\n%s\n' \
            "$name" "$status" "$want_status" "$stderr"
        failed=1
    fi
}

expect "a FIFO and a dangling README among the files are passed over" 0 \
    "vel-format: 1 string checked in 1 file: 0 errors, 0 warnings" piped
expect "a link back up is reported once, its files checked once" 2 \
    "vel-format: looped/sub/up: directory loop: it leads back to looped
vel-format: 1 string checked in 1 file: 0 errors, 0 warnings" looped
exit $failed
