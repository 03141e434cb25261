#!/usr/bin/env python3
"""Runs one case of the compiler plugins' tests.

    run_case.py --compiler gcc|clang --cc CC --cxx CXX --plugin PLUGIN
                --include DIR NAME

cases/NAME.args holds the source to compile (a file of sources/, compiled as
C or C++ by its name) on its first line and the compiler's arguments after
it, one a line; "-no-plugin" compiles without the plugin, and {tmp} stands
for a scratch directory.  The compiler's
diagnostics on the source, in a form both compilers share, and its exit
status must be those of cases/NAME.<compiler>.expected when there is one,
else of cases/NAME.expected; the plugin's path is written PLUGIN there.  With VEL_PLUGIN_UPDATE=1 the expected file is
written instead (review it).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# "file:line:column: error: message", as both compilers write it; a line of
# the compiler itself ("cc1: error: ...", "error: ...") without a place.
PLACED = re.compile(r"^(\S+?):(\d+):(\d+): (warning|error|fatal error): (.*)$")
UNPLACED = re.compile(r"^(?:\S+: )?(warning|error|fatal error): (.*)$")
OPTION_TAG = re.compile(r" \[-W[^\]]*\]$")  # gcc's [-Werror], [-Wpragmas]


def normalized(output):
    lines = []
    for line in output.splitlines():
        line = OPTION_TAG.sub("", line.rstrip())
        m = PLACED.match(line)
        if m:
            lines.append(f"{os.path.basename(m[1])}:{m[2]}:{m[3]}: {m[4]}: {m[5]}")
            continue
        m = UNPLACED.match(line)
        if m and not line.startswith(" "):
            lines.append(f"{m[1]}: {m[2]}")
    return lines


def place(line):
    m = re.match(r"^[^:]*:(\d+):(\d+):", line)
    return (int(m[1]), int(m[2])) if m else (0, 0)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--compiler", required=True, choices=["gcc", "clang"])
    p.add_argument("--cc", required=True)
    p.add_argument("--cxx", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--include", required=True)
    p.add_argument("name")
    a = p.parse_args()

    with open(os.path.join(HERE, "cases", a.name + ".args")) as f:
        words = [w for w in f.read().splitlines() if w]
    source, args = words[0], words[1:]
    driver = a.cxx if source.endswith(".cpp") else a.cc
    command = [driver, "-fsyntax-only", "-I", a.include]
    if a.compiler == "gcc":
        command += ["-fdiagnostics-plain-output"]
    else:
        command += ["-fno-caret-diagnostics", "-fno-color-diagnostics"]
    if "-no-plugin" in args:
        args.remove("-no-plugin")
    else:
        command.append("-fplugin=" + a.plugin)
    with tempfile.TemporaryDirectory() as tmp:
        command += [w.replace("{tmp}", tmp) for w in args] + [source]
        run = subprocess.run(command, cwd=os.path.join(HERE, "sources"), capture_output=True,
                             text=True, env=dict(os.environ, LC_ALL="C"))
    # In the order of the code: clang reports a pragma's problems as it reads
    # it, gcc as it reaches the pragma's place in the function it checks.
    output = (run.stderr + run.stdout).replace(a.plugin, "PLUGIN")
    got = sorted(normalized(output), key=place)
    got.append(f"status {min(run.returncode, 1)}")

    expected_path = os.path.join(HERE, "cases", f"{a.name}.{a.compiler}.expected")
    if not os.path.exists(expected_path):
        expected_path = os.path.join(HERE, "cases", a.name + ".expected")
    if os.environ.get("VEL_PLUGIN_UPDATE") == "1":
        with open(expected_path, "w") as f:
            f.write("\n".join(got) + "\n")
        return 0
    with open(expected_path) as f:
        expected = f.read().splitlines()
    if got != expected:
        print("command:", " ".join(command))
        print("compiler output:\n" + run.stderr + run.stdout)
        print("expected (" + os.path.basename(expected_path) + "):")
        print("\n".join(expected))
        print("got:")
        print("\n".join(got))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
