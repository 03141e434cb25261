#!/usr/bin/env python3
"""Measures what checking format strings at compile time costs the compiler.

1. A translation unit of 1000 literals like those of bench/corpus.txt, each
   passed to emit(): once as vel::checked (vel_format_check.hpp), once as a
   plain const char * with the same header included, and once without it.
   The cost of checking is the difference in compiler time (user + system,
   the median of several runs) divided by the number of literals.
2. The longest string the library accepts, 32000 bytes, as a checked
   literal: whether g++ and clang++ take it within their default constexpr
   limits, in what time, and, by bisection, the least limit that still
   takes it (g++ -fconstexpr-ops-limit, clang++ -fconstexpr-steps).

Usage: bench/compile_time.py [--runs N] [--no-limits] [--compilers g++,clang++]
"""
import argparse
import os
import pathlib
import re
import resource
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = ROOT / "include"
GENERATED = None  # where write_version_header put vel_format_version.h
LITERALS = 1000
DEFAULT_LIMITS = {"g++": ("-fconstexpr-ops-limit", 1 << 25),
                  "clang++": ("-fconstexpr-steps", 1048576)}


def unescape(line):
    """The corpus files' C escapes: \\n \\t \\r \\\\ \\"."""
    out, i = [], 0
    while i < len(line):
        c = line[i]
        if c == "\\" and i + 1 < len(line):
            out.append({"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"'}
                       .get(line[i + 1], "\\" + line[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def literal(text):
    return '"' + (text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
                  .replace("\t", "\\t").replace("\r", "\\r")) + '"'


def corpus():
    lines = (ROOT / "bench" / "corpus.txt").read_text().splitlines()
    return [unescape(line) for line in lines if line]


def write_unit(path, mode, strings):
    """One function that passes every string to emit()."""
    head = {
        "plain": "void sink(const char *);\nvoid emit(const char *fmt) { sink(fmt); }\n",
        "unchecked": '#include "vel_format_check.hpp"\nvoid sink(const char *);\n'
                     "void emit(const char *fmt) { sink(fmt); }\n",
        "checked": '#include "vel_format_check.hpp"\nvoid sink(const char *);\n'
                   "void emit(vel::checked fmt) { sink(fmt.c_str()); }\n",
    }[mode]
    body = "".join(f"    emit({literal(s)});\n" for s in strings)
    path.write_text(head + "void emit_all() {\n" + body + "}\n")


def write_version_header(work):
    """vel_format.h includes vel_format_version.h, which the build generates from
    the version in project(): write the same file for units compiled here."""
    global GENERATED
    version = re.search(r"project\(vel_format VERSION (\d+)\.(\d+)\.(\d+)",
                        (ROOT / "CMakeLists.txt").read_text())
    text = (ROOT / "cmake" / "vel_format_version.h.in").read_text()
    for name, value in zip(("MAJOR", "MINOR", "PATCH"), version.groups()):
        text = text.replace(f"@PROJECT_VERSION_{name}@", value)
    GENERATED = work / "include"
    GENERATED.mkdir()
    (GENERATED / "vel_format_version.h").write_text(text)


def compile_seconds(compiler, source, flags=()):
    """User + system seconds of one compilation; None when it fails."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run([compiler, "-std=c++20", "-O2", f"-I{INCLUDE}", f"-I{GENERATED}", *flags, "-c",
                           str(source), "-o", os.devnull], capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        return None
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def median_seconds(compiler, source, runs):
    times = []
    for _ in range(runs):
        t = compile_seconds(compiler, source)
        if t is None:
            sys.exit(f"{compiler} fails on {source}")
        times.append(t)
    return statistics.median(times)


def literals_rows(compiler, work, runs):
    strings = corpus()
    # Distinct literals, so that no compiler can reuse the check of an equal one.
    strings = [strings[i % len(strings)] + f" #{i}" for i in range(LITERALS)]
    times = {}
    for mode in ("plain", "unchecked", "checked"):
        source = work / f"{mode}.cpp"
        write_unit(source, mode, strings)
        times[mode] = median_seconds(compiler, source, runs)
    per_literal = (times["checked"] - times["unchecked"]) / LITERALS * 1000
    with_header = (times["checked"] - times["plain"]) / LITERALS * 1000
    print(f"{compiler}: {LITERALS} literals: plain {times['plain']:.2f} s, header included "
          f"{times['unchecked']:.2f} s, checked {times['checked']:.2f} s")
    print(f"{compiler}:   checking costs {per_literal:.3f} ms per literal "
          f"(goal <= 1 ms: {'met' if per_literal <= 1 else 'NOT met'}); "
          f"{with_header:.3f} ms with the header's own cost")


def longest_strings():
    # ASCII lines only, so that characters and bytes count alike.
    lines = [line for line in corpus() if line.isascii()]
    realistic = ""
    i = 0
    while len(realistic) < 32000:
        realistic += lines[i % len(lines)]
        i += 1
    # Cut at a field's end and close the string with a field of its own.
    realistic = realistic[:32000 - len("{:end}")]
    realistic = realistic[:realistic.rfind("}") + 1]
    realistic += "x" * (32000 - len("{:end}") - len(realistic)) + "{:end}"
    dense = "{:ab/%d}" * 4000
    words = "{" + ",key" * 7999 + ":a}"
    return {"corpus lines": realistic, "dense fields": dense, "descriptor words": words}


def limit_rows(compiler, work, bisect):
    option, default = DEFAULT_LIMITS[compiler]
    for name, text in longest_strings().items():
        assert len(text) == 32000
        source = work / "longest.cpp"
        source.write_text('#include "vel_format_check.hpp"\n'
                          f"constexpr vel::checked longest = {literal(text)};\n")
        t = compile_seconds(compiler, source)
        verdict = f"{t:.2f} s within the default limits" if t is not None else \
            "REFUSED under the default limits"
        line = f"{compiler}: 32000 bytes of {name}: {verdict}"
        if bisect and t is not None:
            lo, hi = 1, default  # hi takes it; find the least limit that does
            while hi - lo > max(1, hi // 100):
                mid = (lo + hi) // 2
                if compile_seconds(compiler, source, [f"{option}={mid}"]) is None:
                    lo = mid
                else:
                    hi = mid
            line += f"; needs {option} >= about {hi} ({100 * hi / default:.0f}% of the default {default})"
        print(line)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=5, help="compilations per unit (median)")
    ap.add_argument("--no-limits", action="store_true", help="skip the bisection of the limits")
    ap.add_argument("--compilers", default="g++,clang++")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        write_version_header(work)
        for compiler in args.compilers.split(","):
            literals_rows(compiler, work, args.runs)
            limit_rows(compiler, work, not args.no_limits)


if __name__ == "__main__":
    main()
