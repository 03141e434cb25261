#!/usr/bin/env python3
"""A plugin built for another compiler refuses to run, with a clear message.

    version_refusal.py --cc CC --plugin PLUGIN --built-for TEXT --other TEXT
                       --expect TEXT

Copies the plugin (keeping its file name, which gcc takes for the plugin's
name), writes --other over every --built-for in the copy (the version it
was built for, as it holds it; the two are of one length), and compiles a
unit with the copy: the compiler must fail and say --expect.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    p = argparse.ArgumentParser()
    for name in ("cc", "plugin", "built-for", "other", "expect"):
        p.add_argument("--" + name, required=True)
    a = p.parse_args()
    built_for = a.built_for.encode() + b"\0"
    other = a.other.encode() + b"\0"
    assert len(built_for) == len(other), "the versions must be of one length"
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, os.path.basename(a.plugin))
        shutil.copy(a.plugin, copy)
        with open(copy, "rb") as f:
            data = f.read()
        if built_for not in data:
            print(f"the plugin does not hold {a.built_for!r}")
            return 1
        with open(copy, "wb") as f:
            f.write(data.replace(built_for, other))
        source = os.path.join(work, "unit.c")
        with open(source, "w") as f:
            f.write("int unit;\n")
        run = subprocess.run([a.cc, "-fsyntax-only", "-fplugin=" + copy, source],
                             capture_output=True, text=True)
    output = run.stderr + run.stdout
    print(output)
    if run.returncode == 0:
        print("the compiler ran the plugin built for another version")
        return 1
    if a.expect not in output:
        print(f"the compiler did not say {a.expect!r}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
