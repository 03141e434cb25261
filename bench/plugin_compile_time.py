#!/usr/bin/env python3
"""Measures what the compiler plugins cost the compilation of a unit.

A C unit of 1000 calls of a function marked VEL_FORMAT_CHECKED(2), each with
a distinct literal like those of bench/corpus.txt (valid strings: the cost of
a build that draws no diagnostics), is compiled with gcc and with clang, with
the plugin and without it, at -O0 and -O2 to an object file.  The time is
the compiler's user + system time, the median of several runs, with the runs
of the two sides taken in turn so that the machine's drift falls on both;
the ratio of the fastest runs is shown beside, as a shared machine slows
some runs.  The goal: the plugin adds at most 5% (to the median).  With
--instructions, each compilation also runs once under valgrind's callgrind
(the compiler's processes together), whose instruction counts repeat exactly
on a noisy machine.

Usage: bench/plugin_compile_time.py [--runs N] [--build DIR] [--instructions]
       (DIR holds lib/vel_format/{gcc,clang}/vel_format.so; build/release by
       default: cmake --preset release && cmake --build --preset release)
"""
import argparse
import os
import pathlib
import resource
import statistics
import subprocess
import sys
import tempfile

# The corpus reader and the C literal writer of the checker's compile-time script.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from compile_time import corpus, literal  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
CALLS = 1000
GOAL = 1.05


def write_unit(path):
    strings = corpus()
    # Distinct literals: a text after the last field changes no check.
    strings = [strings[i % len(strings)] + f" #{i}" for i in range(CALLS)]
    head = ('#include <vel_format_checked.h>\n'
            "struct out;\n"
            "int emit(struct out *o, const char *format, ...) VEL_FORMAT_CHECKED(2);\n"
            "void emit_all(struct out *o, int n) {\n")
    body = "".join(f"    emit(o, {literal(s)}, n);\n" for s in strings)
    path.write_text(head + body + "}\n")


def compile_seconds(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command, capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0 or "warning" in done.stderr:
        sys.exit(f"{' '.join(command)} did not compile cleanly:\n{done.stderr}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def instructions(command):
    """Instructions of a compilation and of the processes it starts."""
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes", "-q",
                        f"--callgrind-out-file={out}/cg.%p"] + command,
                       check=True, capture_output=True)
        total = 0
        for f in pathlib.Path(out).iterdir():
            for line in f.read_text(errors="replace").splitlines():
                if line.startswith("totals:"):
                    total += int(line.split()[1])
        return total


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runs", type=int, default=21)
    p.add_argument("--build", default=str(ROOT / "build" / "release"))
    p.add_argument("--instructions", action="store_true")
    a = p.parse_args()
    plugins = {c: pathlib.Path(a.build) / "lib" / "vel_format" / c / "vel_format.so"
               for c in ("gcc", "clang")}
    with tempfile.TemporaryDirectory() as work:
        source = pathlib.Path(work) / "calls.c"
        write_unit(source)
        print(f"{CALLS} checked calls, median of {a.runs} compilations (user + system time)")
        print(f"{'compiler':10} {'level':6} {'without':>9} {'with':>9} {'ratio':>7} {'fastest':>8}"
              f"  goal <= {GOAL}")
        for compiler, plugin in plugins.items():
            if not plugin.exists():
                print(f"{compiler:10} no plugin at {plugin}")
                continue
            # The plugin does check this unit: a faulty call draws its warning.
            bad = pathlib.Path(work) / "bad.c"
            bad.write_text(source.read_text() + 'void more(struct out *o) { emit(o, "{:open"); }\n')
            probe = subprocess.run([compiler, f"-I{ROOT / 'include'}", "-fsyntax-only",
                                    f"-fplugin={plugin}", str(bad)], capture_output=True, text=True)
            if "missing closing" not in probe.stderr:
                sys.exit(f"{compiler} with {plugin} does not check the unit:\n{probe.stderr}")
            for level in ("-O0", "-O2"):
                base = [compiler, level, f"-I{ROOT / 'include'}", "-c", str(source),
                        "-o", os.devnull]
                without, with_plugin = [], []
                for _ in range(a.runs):
                    without.append(compile_seconds(base))
                    with_plugin.append(compile_seconds(base + [f"-fplugin={plugin}"]))
                t0, t1 = statistics.median(without), statistics.median(with_plugin)
                ratio = t1 / t0
                fastest = min(with_plugin) / min(without)
                print(f"{compiler:10} {level:6} {t0:8.3f}s {t1:8.3f}s {ratio:7.3f} {fastest:8.3f}  "
                      f"{'met' if ratio <= GOAL else 'NOT met'}")
                if a.instructions:
                    i0 = instructions(base)
                    i1 = instructions(base + [f"-fplugin={plugin}"])
                    print(f"{'':10} {'':6} {i0 / 1e6:7.1f}M {i1 / 1e6:7.1f}M {i1 / i0:7.3f}"
                          f"  instructions")


if __name__ == "__main__":
    main()
