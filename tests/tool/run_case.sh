#!/usr/bin/env bash
# Runs one case of the vel-format tests: run_case.sh TOOL NAME
#
# From the fixture directory, runs TOOL with the arguments of cases/NAME.args
# (one per line), standard input from cases/NAME.stdin or from the output of
# cases/NAME.stdin.sh when one exists, and compares standard output, standard
# error and the exit status with cases/NAME.stdout, NAME.stderr and
# NAME.status.  When cases/NAME.json exists, standard output must also parse:
# as JSON Lines when it says "lines", as one document when it says "document".
# With VEL_TOOL_UPDATE=1 the expected files are written instead (review them).
set -u
tool=$1
name=$2
here=$(cd "$(dirname "$0")" && pwd)
cases=$here/cases
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t args <"$cases/$name.args"
stdin=/dev/null
if [[ -f $cases/$name.stdin ]]; then
    stdin=$cases/$name.stdin
elif [[ -f $cases/$name.stdin.sh ]]; then
    bash "$cases/$name.stdin.sh" >"$work/stdin"
    stdin=$work/stdin
fi

status=0
(cd "$here/fixtures" && env -u NO_COLOR LC_ALL=C "$tool" "${args[@]}") \
    <"$stdin" >"$work/raw.stdout" 2>"$work/raw.stderr" || status=$?
echo "$status" >"$work/status"
# The fixture directory's absolute path (in SARIF's base URI) is @FIXTURES@.
for part in stdout stderr; do
    sed "s|$here/fixtures|@FIXTURES@|g" "$work/raw.$part" >"$work/$part"
done

if [[ ${VEL_TOOL_UPDATE:-0} == 1 ]]; then
    for part in stdout stderr status; do
        cp "$work/$part" "$cases/$name.$part"
    done
    exit 0
fi

failed=0
for part in stdout stderr status; do
    if ! diff -u "$cases/$name.$part" "$work/$part"; then
        echo "$name: $part differs from the expected one" >&2
        failed=1
    fi
done
if [[ -f $cases/$name.json ]]; then
    kind=$(<"$cases/$name.json")
    flag=()
    [[ $kind == lines ]] && flag=(--json-lines)
    if ! python3 -m json.tool "${flag[@]}" "$work/stdout" >/dev/null; then
        echo "$name: standard output is not valid JSON ($kind)" >&2
        failed=1
    fi
fi
exit $failed
