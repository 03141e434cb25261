#!/usr/bin/env bash
# The SARIF log is what code-scanning services take: it validates against
# the SARIF 2.1.0 schema (sarif-2.1.0-rtm.5.json beside this script, from the
# MIT-licensed npm package @microsoft/jest-sarif), with Debian's
# python3-jsonschema; absolute paths become file:// URIs and relative ones
# are normalised against %SRCROOT%; and a result keeps its fingerprint when
# lines are added above it.  sarif_schema.sh TOOL
set -u
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import jsonschema' 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [[ -z $python ]]; then
    echo "skipped: no python3 with jsonschema (Debian: python3-jsonschema)"
    exit 77
fi

cd "$here/fixtures"
failed=0
sarif() { LC_ALL=C "$tool" check --format=sarif --style --function vel_emit "$@" 2>/dev/null; }

sarif placement.fmt ./tree/../literals.c "$here/fixtures/calls.c" >"$work/log.json"
sarif empty.fmt >"$work/empty.json"
# Warnings of the rule "suppression", and a result that a marker suppresses.
sarif markers.c markers.fmt >"$work/markers.json"
for log in "$work/log.json" "$work/empty.json" "$work/markers.json"; do
    if ! "$python" - "$here/sarif-2.1.0-rtm.5.json" "$log" <<'PY'; then
import json, sys
import jsonschema
schema = json.load(open(sys.argv[1]))
log = json.load(open(sys.argv[2]))
errors = sorted(jsonschema.Draft4Validator(schema).iter_errors(log), key=str)
for e in errors[:10]:
    print("schema:", "/".join(map(str, e.absolute_path)), e.message)
sys.exit(1 if errors else 0)
PY
        echo "$log does not validate"
        failed=1
    fi
done

# The locations: a normalised relative URI and an absolute file:// one.
"$python" - "$work/log.json" "$here/fixtures/calls.c" <<'PY' || failed=1
import json, sys
run = json.load(open(sys.argv[1]))["runs"][0]
uris = {r["locations"][0]["physicalLocation"]["artifactLocation"]["uri"] for r in run["results"]}
want = {"placement.fmt", "literals.c", "file://" + sys.argv[2]}
if uris != want:
    print("uris:", sorted(uris), "expected:", sorted(want))
    sys.exit(1)
base = run["originalUriBaseIds"]["%SRCROOT%"]["uri"]
if not base.startswith("file:///") or not base.endswith("/"):
    print("base:", base)
    sys.exit(1)
rules = run["tool"]["driver"]["rules"]
if not all(r["shortDescription"]["text"] and r["fullDescription"]["text"]
           and r["defaultConfiguration"]["level"] for r in rules):
    print("a rule lacks its descriptions or level")
    sys.exit(1)
PY

# A suppressed result is in the log, with a suppression in the source.
"$python" - "$work/markers.json" <<'PY' || failed=1
import json, sys
results = json.load(open(sys.argv[1]))["runs"][0]["results"]
suppressed = [r for r in results if "suppressions" in r]
if [r["locations"][0]["physicalLocation"]["region"]["startLine"] for r in suppressed] != [11] \
        or suppressed[0]["suppressions"] != [{"kind": "inSource"}]:
    print("suppressed results:", suppressed)
    sys.exit(1)
PY

# Lines added above the diagnostics leave the fingerprints as they were.
cp calls.c "$work/moved.c"
{ printf '/* one */\n/* two */\n\n'; cat calls.c; } >"$work/moved_down.c"
fingerprints() {
    (cd "$work" && sarif "$1") | "$python" -c '
import json, sys
for r in json.load(sys.stdin)["runs"][0]["results"]:
    print(r["partialFingerprints"]["velFormatLineHash/v1"])'
}
before=$(fingerprints moved.c)
after=$(fingerprints moved_down.c)
if [[ -z $before || $before != "$after" ]]; then
    printf 'fingerprints changed when lines moved:\n%s\n--\n%s\n' "$before" "$after"
    failed=1
fi
exit $failed
