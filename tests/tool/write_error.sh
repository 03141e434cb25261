#!/usr/bin/env bash
# Output that cannot be written is an I/O error: with standard output on
# /dev/full, every command that prints must exit 2 and say why on standard
# error, whatever status it would have had; a run that prints nothing keeps
# its own status.  write_error.sh TOOL
set -u
tool=$1
cd "$(dirname "$0")/fixtures"
if [[ ! -c /dev/full ]]; then
    echo "skipped: no /dev/full on this machine"
    exit 77
fi

expected="vel-format: write error: No space left on device"
failed=0
while IFS='|' read -r name want args; do
    read -ra argv <<<"$args"
    status=0
    stderr=$(LC_ALL=C "$tool" "${argv[@]}" 2>&1 >/dev/full) || status=$?
    said=0
    grep -qxF "$expected" <<<"$stderr" && said=1
    if [[ $status != "$want" ]] || [[ $said != $((want == 2)) ]]; then
        echo "$name: status $status (expected $want), standard error:"
        echo "$stderr"
        failed=1
    fi
done <<'CASES'
help|2|--help
version|2|--version
inspect records|2|inspect {T:Name}{:name/%-8s}\n
inspect json|2|inspect --json-records {:a}
inspect of a failing string|2|inspect {:a
check, errors found|2|check formats.txt
check json lines|2|check --format=json formats.txt
check json objects|2|check --json-records formats.txt
check sarif|2|check --format=sarif formats.txt
check, a clean file: nothing to write|0|check empty.fmt
CASES
exit $failed
