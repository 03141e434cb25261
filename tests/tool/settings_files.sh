#!/usr/bin/env bash
# A .vel-format that is no regular file is a broken configuration, reported
# with its path and what it is (status 2), not passed over for a parent's
# file: a directory, a FIFO (which must not be waited on) and a dangling
# link.  A link to a regular file is read.  A '#' after a blank begins a
# comment to the line's end; one glued to a word is part of it.  The trees
# are made here, since the repository should hold none of these files.
# settings_files.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)
cd "$work"

# The parent's settings, which a tree below with broken ones must not take.
printf 'function vel_emit\n' >.vel-format
printf 'function vel_emit\n' >settings.txt
for tree in directory fifo dangling linked commented glued; do
    mkdir "$tree"
    printf 'void f(void) { vel_emit(h, "{h:hits}"); }\n' >"$tree/a.c"
done
printf 'void g(void) { emit(h, "{:Hits}"); }\n' >commented/b.c
mkdir directory/.vel-format
mkfifo fifo/.vel-format
ln -s nowhere dangling/.vel-format
ln -s ../settings.txt linked/.vel-format
printf '# settings\nfunction emit # the logger\nfunction vel_emit\t# the emitter\nstyle on  # names too\n' \
    >commented/.vel-format
printf 'function vel_emit#1\n' >glued/.vel-format

failed=0
# expect TREE STATUS STDERR: runs `check TREE` and compares.
expect() {
    local tree=$1 want_status=$2 want_stderr=$3 status=0 stderr
    stderr=$(LC_ALL=C timeout 20 "$tool" check "$tree" 2>&1 >/dev/null) || status=$?
    if [[ $status != "$want_status" || $stderr != "$want_stderr" ]]; then
        printf '%s: status %s (expected %s), standard error:\n%s\n' \
            "$tree" "$status" "$want_status" "$stderr"
        failed=1
    fi
}

expect directory 2 "vel-format: $work/directory/.vel-format: cannot be read as settings: it is a directory"
expect fifo 2 "vel-format: $work/fifo/.vel-format: cannot be read as settings: it is a FIFO"
expect dangling 2 "vel-format: $work/dangling/.vel-format: cannot be read as settings: it is a symbolic link to 'nowhere', which does not exist"
expect linked 1 "vel-format: 1 string checked in 1 file: 1 error, 0 warnings"
expect commented 1 "vel-format: 2 strings checked in 2 files: 1 error, 1 warning"
expect glued 2 "vel-format: $work/glued/.vel-format:1: --function 'vel_emit#1': 'vel_emit#1' is not a function name"
exit $failed
