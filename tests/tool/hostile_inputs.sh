#!/usr/bin/env bash
# Inputs built to make the tool work hard or fail silently, each of which once
# did: many raw-string prefixes without a delimiter (each cost a search to the
# end of the file), directories whose links fan out (each reached once per
# path, 2^n times), format arguments nested thousands deep (each level a
# search to the argument's end, and a frame on the call stack), and a
# standard error that cannot be written.  The inputs
# are made here; the time limits are far above what the tool needs and far
# below what the old costs were.  A named device of zero bytes and a file
# larger than the memory allowed end with an error, not with the machine's
# memory exhausted or an abort.  hostile_inputs.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0

# expect NAME WANT_STATUS WANT_LAST_STDERR_LINE STATUS STDERR
expect() {
    local last
    last=$(tail -n 1 <<<"$5")
    if [[ $4 != "$2" || $last != "$3" ]]; then
        printf '%s: status %s (expected %s), last line of standard error:\n%s\n' \
            "$1" "$4" "$2" "$last"
        failed=1
    fi
}

# 200000 prefixes R" with no '(' after them, then 20 MB without one.
{
    for ((k = 0; k < 2000; k++)); do printf 'R"\n%.0s' {1..100}; done
    printf '/*'
    head -c 20000000 /dev/zero | tr '\0' x
    printf '*/\nvoid f() { vel_emit(h, "{h:x}"); }\n'
} >raw.c
status=0
stderr=$(LC_ALL=C timeout 120 "$tool" check --function vel_emit raw.c 2>&1 >/dev/null) || status=$?
expect "raw-string prefixes without a delimiter" 1 \
    "vel-format: 1 string checked in 1 file: 200001 errors, 0 warnings" "$status" "$stderr"

# d0 .. d16, each with two links to the next: 17 directories, one file.
mkdir fan
for ((k = 0; k <= 16; k++)); do mkdir "fan/d$k"; done
for ((k = 0; k < 16; k++)); do
    ln -s "../d$((k + 1))" "fan/d$k/a"
    ln -s "../d$((k + 1))" "fan/d$k/b"
done
printf '{:count/%%d}\n' >fan/d16/last.fmt
status=0
stderr=$(LC_ALL=C timeout 120 "$tool" check fan 2>&1 >/dev/null) || status=$?
expect "links that fan out" 0 "vel-format: 1 string checked in 1 file: 0 errors, 0 warnings" \
    "$status" "$stderr"

# Format arguments nested as deep as an argument may hold: a literal inside
# 32760 parentheses, and chains of 16380 conditionals.  Each once cost time
# in the square of its tokens (70 s for these) and a call stack as deep
# as its conditionals (the small stack here made that a crash).
{
    for ((k = 0; k < 32; k++)); do
        printf 'void p() { vel_emit(h, '
        printf '(%.0s' {1..32760}
        printf '"{h:x}"'
        printf ')%.0s' {1..32760}
        printf '); }\n'
    done
    for ((k = 0; k < 8; k++)); do
        printf 'void q() { vel_emit(h, c '
        printf '? "{:a}" : c %.0s' {1..16380}
        printf '? "{:b}" : "{h:y}"); }\n'
    done
} >nested.c
status=0
stderr=$(ulimit -s 1024 && LC_ALL=C timeout 40 "$tool" check -j 2 --function vel_emit nested.c \
    2>&1 >/dev/null) || status=$?
expect "deeply nested format arguments" 1 \
    "vel-format: 131088 strings checked in 1 file: 40 errors, 0 warnings" "$status" "$stderr"

# Format arguments beyond what the scanner keeps of one (65536 tokens): the
# call is an error of the rule limit, never a silent pass with status 0.  A
# first argument that long which cannot be the format is passed over for the
# next one.
{
    printf 'void a() { vel_emit(h, '
    printf '"a" %.0s' {1..65537}
    printf '); }\n'
    printf 'void b() { vel_emit(h, '
    printf '(%.0s' {1..100000}
    printf '"{:b}"'
    printf ')%.0s' {1..100000}
    printf '); }\n'
    printf 'void c() { vel_emit(h, c '
    printf '? "{:c}" : c %.0s' {1..100000}
    printf '? "{:c}" : "{:c}"); }\n'
    printf 'void d() { vel_emit(x '
    printf '+ x %.0s' {1..70000}
    printf ', "{h:after-long-argument}"); }\n'
} >limits.c
status=0
stderr=$(LC_ALL=C timeout 60 "$tool" check --function vel_emit limits.c 2>&1 >limits.out) ||
    status=$?
expect "format arguments beyond the scanner's limit" 1 \
    "vel-format: 1 string checked in 1 file: 4 errors, 0 warnings" "$status" "$stderr"
for line in 1:24 2:24 3:24; do
    if ! grep -qF "limits.c:$line: error: format argument of 'vel_emit' has more than 65536 tokens; not checked [limit]" limits.out; then
        echo "format arguments beyond the scanner's limit: none reported at $line"
        failed=1
    fi
done
rm -f limits.c limits.out

# A named file that is no text: reading stops at its first zero byte.
status=0
stderr=$(LC_ALL=C timeout 120 "$tool" check /dev/zero 2>&1 >/dev/null) || status=$?
expect "a device of zero bytes" 2 "vel-format: 0 strings checked in 0 files: 0 errors, 0 warnings" \
    "$status" "$stderr"
if ! grep -qxF "vel-format: /dev/zero:1:1: binary data (a zero byte); file skipped" <<<"$stderr"; then
    echo "a device of zero bytes: the zero byte is not reported"
    failed=1
fi

# Memory that runs out ends the run with a message, not an abort.  The
# sanitizers' own reservations leave no room for a limit, so they skip this.
if [[ -z ${ASAN_OPTIONS:-}${TSAN_OPTIONS:-} ]]; then
    yes '{:line/%d}' | head -c 200000000 >big.fmt
    status=0
    stderr=$(ulimit -v 150000 && LC_ALL=C "$tool" check -j 1 big.fmt 2>&1 >/dev/null) || status=$?
    expect "memory that runs out" 2 "vel-format: out of memory" "$status" "$stderr"
    rm -f big.fmt

    # A literal and a line of 12 MB: the places of the bytes of a string too
    # long to parse are not kept (they once took 16 bytes a byte), and the
    # SARIF fingerprint hashes the line without copying it.
    {
        printf 'void f() { vel_emit(h, "'
        head -c 12000000 /dev/zero | tr '\0' a
        printf '"); }\n'
    } >long.c
    head -c 12000000 /dev/zero | tr '\0' a >long.fmt
    echo >>long.fmt
    for run in "long.c sarif" "long.fmt gcc"; do
        read -r file form <<<"$run"
        status=0
        stderr=$(ulimit -v 150000 && LC_ALL=C "$tool" check -j 1 --format="$form" \
            --function vel_emit "$file" 2>&1 >/dev/null) || status=$?
        expect "a string of 12 MB ($file, $form)" 1 \
            "vel-format: 1 string checked in 1 file: 1 error, 0 warnings" "$status" "$stderr"
    done
    rm -f long.c long.fmt

    # A table of 2 million literals (8 MB) once kept each as a token of its
    # own, 500 MB in all; the tables a file keeps now take at most its size
    # and 32 MB, so the small table is checked and the large one is not: the
    # call that names it is an error of the rule limit, not a silent skip.
    {
        printf 'static const char *const small[] = {"{h:x}"};\n'
        printf 'static const char *const large[] = {'
        yes '"a",' | head -n 2000000 | tr -d '\n'
        printf '};\nvoid f(int n) { vel_emit(h, small[n]); vel_emit(h, large[n]); }\n'
    } >tables.c
    status=0
    stderr=$(ulimit -v 150000 && LC_ALL=C "$tool" check -j 1 --function vel_emit tables.c \
        2>&1 >tables.out) || status=$?
    expect "a table of 2 million literals" 1 \
        "vel-format: 1 string checked in 1 file: 2 errors, 0 warnings" "$status" "$stderr"
    if ! grep -qF "tables.c:3:52: error: format argument of 'vel_emit' names 'large', whose initialisers are beyond the" tables.out; then
        echo "a table of 2 million literals: the call that names it is not reported"
        failed=1
    fi
    rm -f tables.c tables.out

    # Eight million calls left open (50 MB) once took 270 bytes each, 2.7 GB;
    # an open call around another now takes a byte or two, and the whole run
    # stays within twice the input and 64 MB.
    yes 'vel_e(' | tr -d '\n' | head -c 50000000 >open.c
    status=0
    stderr=$(ulimit -v $((2 * 50000 + 64000)) && LC_ALL=C "$tool" check -j 1 --function vel_e \
        open.c 2>&1 >/dev/null) || status=$?
    expect "eight million open calls" 0 \
        "vel-format: 0 strings checked in 1 file: 0 errors, 0 warnings" "$status" "$stderr"
    rm -f open.c
fi

# Diagnostics lost on standard error fail the run as lost output does.
if [[ -c /dev/full ]]; then
    printf '{h:hits}\n' >bad.fmt
    printf '{:hits/%%d}\n' >good.fmt
    for file in bad.fmt good.fmt; do
        status=0
        LC_ALL=C "$tool" check "$file" >/dev/null 2>/dev/full || status=$?
        expect "standard error on a full disk ($file)" 2 "" "$status" ""
    done
fi
exit $failed
