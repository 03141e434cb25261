#!/usr/bin/env bash
# Files checked at once print what one file after the other prints: for every
# output form, standard output, standard error and the status of -j 8 (and of
# -j 0 and the default, one job per processor) are those of -j 1, byte for
# byte; and
# so they are when a slow first file makes the workers behind it wait.
# jobs_equal.sh TOOL
set -u
tool=$1
cd "$(dirname "$0")/fixtures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

common=(check --verbose --style --function vel_emit --function emit:2 --function title:3 .)
failed=0
for form in --format=gcc --format=json --format=sarif --json-records; do
    for jobs in 1 8 0 default; do
        flag=(-j "$jobs")
        [[ $jobs == default ]] && flag=()
        status=0
        LC_ALL=C "$tool" "${common[@]}" "$form" "${flag[@]}" \
            >"$work/$jobs.stdout" 2>"$work/$jobs.stderr" || status=$?
        echo "$status" >"$work/$jobs.status"
    done
    for jobs in 8 0 default; do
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

# The same when the output of the files checked ahead of the one being
# written fills what may be held, so that their workers wait: a FIFO named
# first, written only once the tool has stood idle for 200 ms, holds the
# others back, and the tree behind it writes 24 MB of SARIF log, with a
# binary file among every 50 (an error on standard error in between).
python3 - "$work/tree" <<'PY'
import os, sys
tree = os.path.join(sys.argv[1], *["d" * 99] * 4)  # a long path in each result
os.makedirs(tree)
for k in range(400):
    with open(os.path.join(tree, "f%04d.fmt" % k), "w") as f:
        f.write("\0" if k % 50 == 7 else "{h:x}\n" * 80 + "{:ok/%d}\n")
PY
mkfifo "$work/slow.fmt"
for jobs in 1 8; do
    LC_ALL=C "$tool" check -j "$jobs" --format=sarif "$work/slow.fmt" "$work/tree" \
        >"$work/slow.$jobs.stdout" 2>"$work/slow.$jobs.stderr" &
    pid=$!
    last= still=0
    for ((k = 0; k < 400 && still < 4; k++)); do
        sleep 0.05
        ticks=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d ' ' -f 12,13)
        [[ $ticks == "$last" ]] && still=$((still + 1)) || still=0
        last=$ticks
    done
    printf '{h:x}\n' >"$work/slow.fmt"
    for ((k = 0; k < 2400; k++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill "$pid" 2>/dev/null # still running after 2 minutes: it has stalled
    status=0
    wait "$pid" || status=$?
    echo "$status" >"$work/slow.$jobs.status"
done
for part in stdout stderr status; do
    if ! cmp -s "$work/slow.1.$part" "$work/slow.8.$part"; then
        echo "behind a slow FIFO: the $part of -j 8 differs from that of -j 1"
        diff "$work/slow.1.$part" "$work/slow.8.$part" | head -c 2000
        failed=1
    fi
done
if (($(wc -c <"$work/slow.1.stdout") < 20000000)); then
    echo "behind a slow FIFO: less output than the workers may hold, so none waited"
    failed=1
fi
exit $failed
