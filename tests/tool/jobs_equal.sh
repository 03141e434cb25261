#!/usr/bin/env bash
# Files checked at once print what one file after the other prints: for every
# output form, standard output, standard error and the status of -j 8 (and of
# the default, one job per processor) are those of -j 1, byte for byte.
# jobs_equal.sh TOOL
set -u
tool=$1
cd "$(dirname "$0")/fixtures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

common=(check --verbose --style --function vel_emit --function emit:2 --function title:3 .)
failed=0
for form in --format=gcc --format=json --format=sarif --json; do
    for jobs in 1 8 default; do
        flag=(-j "$jobs")
        [[ $jobs == default ]] && flag=()
        status=0
        LC_ALL=C "$tool" "${common[@]}" "$form" "${flag[@]}" \
            >"$work/$jobs.stdout" 2>"$work/$jobs.stderr" || status=$?
        echo "$status" >"$work/$jobs.status"
    done
    for jobs in 8 default; do
        for part in stdout stderr status; do
            if ! cmp -s "$work/1.$part" "$work/$jobs.$part"; then
                echo "$form: the $part of -j $jobs differs from that of -j 1"
                diff "$work/1.$part" "$work/$jobs.$part" | head -n 20
                failed=1
            fi
        done
    done
    if [[ ! -s $work/1.stdout ]]; then
        echo "$form: nothing was written, so nothing was compared"
        failed=1
    fi
done
exit $failed
