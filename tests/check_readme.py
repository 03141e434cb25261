#!/usr/bin/env python3
"""Checks that the code samples of a Markdown file are the project's own,
tested files, and that its transcripts are what the commands print.

  check_readme.py FILE.md... --root DIR [--run NAME=PATH]...
  check_readme.py FILE.md... --root DIR --update   (copies the files into their blocks)

- A ```c, ```cpp or ```cmake block must follow a line `<!-- same as PATH -->`
  (PATH from DIR) and hold exactly that file, which the build compiles and
  the tests run.
- A ```text block whose first line begins with "$ " is a transcript: each
  "$ COMMAND" line is run in DIR by the shell, its first word replaced by the
  PATH given for it with --run, and what it prints (standard output and
  error, in the order written) must be the lines that follow, up to the next
  "$ " line.  A transcript whose command has no --run entry is an error, but
  for the commands named with --skip (a compiler plugin this build left out),
  whose transcripts are passed over with a note.
"""
import argparse
import difflib
import re
import subprocess
import sys

CODE_LANGS = {"c", "cpp", "cmake"}
MARKER = re.compile(r"^<!-- same as (\S+) -->$")


def blocks(lines):
    """Yields (line number, language, body lines, marker path or None)."""
    i = 0
    while i < len(lines):
        m = re.match(r"^```(\w*)$", lines[i])
        if not m:
            i += 1
            continue
        start, lang = i, m.group(1)
        j = i + 1
        while j < len(lines) and lines[j] != "```":
            j += 1
        if j == len(lines):
            raise SystemExit(f"line {start + 1}: code block not closed")
        k = start - 1
        while k >= 0 and lines[k].strip() == "":
            k -= 1
        marker = MARKER.match(lines[k]) if k >= 0 else None
        yield start + 1, lang, lines[start + 1 : j], marker.group(1) if marker else None
        i = j + 1


def run_transcript(body, root, programs, skipped, where, errors):
    steps = []
    for line in body:
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif steps:
            steps[-1][1].append(line)
    for command, expected in steps:
        word, _, rest = command.partition(" ")
        if word in skipped:
            print(f"{where}: '$ {command}' not run: this build has no {word} plugin")
            continue
        if word not in programs:
            errors.append(f"{where}: no program given for '{word}' (--run {word}=PATH)")
            continue
        proc = subprocess.run(
            f"{programs[word]} {rest}",
            shell=True,
            cwd=root,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
        )
        got = proc.stdout.rstrip("\n").split("\n") if proc.stdout.strip() else []
        want = "\n".join(expected).rstrip("\n").split("\n") if "".join(expected) else []
        if got != want:
            diff = "\n".join(difflib.unified_diff(want, got, "shown", "printed", lineterm=""))
            errors.append(f"{where}: '$ {command}' prints otherwise:\n{diff}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("markdown", nargs="+")
    ap.add_argument("--root", required=True)
    ap.add_argument("--run", action="append", default=[], metavar="NAME=PATH")
    ap.add_argument("--skip", action="append", default=[], metavar="NAME")
    ap.add_argument("--update", action="store_true")
    args = ap.parse_args()
    programs = dict(entry.split("=", 1) for entry in args.run)

    errors = []
    for markdown in args.markdown:
        check(markdown, args, programs, errors)
    for e in errors:
        print(e, file=sys.stderr)
    return 1 if errors else 0


def check(markdown, args, programs, errors):
    with open(markdown, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if args.update:
        for line_no, lang, body, marker in reversed(list(blocks(lines))):
            if marker is not None:
                with open(f"{args.root}/{marker}", encoding="utf-8") as f:
                    lines[line_no : line_no + len(body)] = f.read().rstrip("\n").split("\n")
        with open(markdown, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        return
    checked = 0
    for line_no, lang, body, marker in blocks(lines):
        where = f"{markdown}:{line_no}"
        if lang in CODE_LANGS:
            if marker is None:
                errors.append(f"{where}: a {lang} block needs a '<!-- same as PATH -->' line")
                continue
            with open(f"{args.root}/{marker}", encoding="utf-8") as f:
                file_lines = f.read().rstrip("\n").split("\n")
            if body != file_lines:
                diff = "\n".join(difflib.unified_diff(file_lines, body, marker, markdown, lineterm=""))
                errors.append(f"{where}: differs from {marker}:\n{diff}")
            checked += 1
        elif lang == "text" and body and body[0].startswith("$ "):
            run_transcript(body, args.root, programs, set(args.skip), where, errors)
            checked += 1
    print(f"{markdown}: {checked} samples and transcripts checked")


if __name__ == "__main__":
    sys.exit(main())
