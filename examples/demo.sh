#!/bin/sh
# The demo: vel-format on the example strings and sources of this folder,
# each command shown before its output.  One error is shown, on purpose.
#   sh demo.sh path/to/vel-format        (run from examples/)
# Fails when a command ends otherwise than the demo expects.
tool=$1
failed=0

# run STATUS ARGS...: shows and runs `vel-format ARGS...`, which should end
# with STATUS.
run() {
    want=$1
    shift
    printf '\n$ vel-format'
    for arg in "$@"; do
        case $arg in
        *[!A-Za-z0-9_./=-]*) printf " '%s'" "$arg" ;;
        *) printf ' %s' "$arg" ;;
        esac
    done
    printf '\n'
    "$tool" "$@" 2>&1
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "demo: vel-format ended with status $got, expected $want" >&2
        failed=1
    fi
}

cat <<'TEXT'
vel-format demo: inspect shows what a format string parses into; check
lints text files and C/C++ sources. One error is shown below, and it is
there on purpose: examples/report.c gives an anchor a width that is no
number, so that you can see how check reports a fault in a source file.
TEXT

# inspect: every string of formats.fmt (C escapes, one a line).
grep -v -e '^#' -e '^$' formats.fmt | while IFS= read -r line; do
    run 0 inspect --check "$line"
done
run 0 check formats.fmt
run 1 check --function report_format report.c

if [ "$failed" -ne 0 ]; then
    exit 1
fi
printf '\ndemo: done. The one error above, in report.c, is the one shown on purpose.\n'
