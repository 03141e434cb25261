#!/usr/bin/env python3
"""Suppression markers and passed-over calls, one input a row.

  marker_table.py TOOL

Each row is a file (a C source, or a text file of format strings) and what
`vel-format check --function emit --verbose --format=json` must print for
it: the diagnostics that stay, as (line, rule) in the order printed, how
many are suppressed, and the notes on what was passed over, as (line, text).
A row fails when any of the three differs, and says what it got.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from typing import NamedTuple

# A call whose string draws one error of the rule "conversion".
E = 'emit("{:x/%...d}");'
BAD = "{:x/%...d}"  # the same string in a text file


class Row(NamedTuple):
    name: str
    suffix: str  # ".c" or ".fmt"
    text: str
    kept: list  # (line, rule) of each diagnostic printed
    suppressed: int = 0
    notes: list = []  # (line, text) of each note


def c(name, text, kept, suppressed=0, notes=()):
    return Row(name, ".c", text, list(kept), suppressed, list(notes))


def fmt(name, text, kept, suppressed=0):
    return Row(name, ".fmt", text, list(kept), suppressed)


CONV = (1, "conversion")
WARN = (1, "suppression")

ROWS = [
    # Well-formed markers in comments: "ignore" suppresses its own line,
    # "ignore-next-line" the line after its own, and nothing else.
    c("line comment, same line", f"{E} // vel-format: ignore\n", [], 1),
    c("line comment, line before", f"// vel-format: ignore\n{E}\n", [(2, "conversion")]),
    c("a trailing marker leaves the next line alone",
      f"{E} /* vel-format: ignore */\n{E}\n", [(2, "conversion")], 1),
    c("next-line marker, line before", f"// vel-format: ignore-next-line\n{E}\n", [], 1),
    c("next-line marker on the call's own line", f"{E} // vel-format: ignore-next-line\n",
      [CONV]),
    c("next-line marker on the call's line, next line suppressed",
      f"{E} // vel-format: ignore-next-line\n{E}\n", [CONV], 1),
    c("two lines after a marker", f"// vel-format: ignore\n\n{E}\n", [(3, "conversion")]),
    c("two lines after a next-line marker", f"// vel-format: ignore-next-line\n\n{E}\n",
      [(3, "conversion")]),
    c("block comment after the call", f"{E} /* vel-format: ignore */\n", [], 1),
    c("block comment before the call", f"/* vel-format: ignore */ {E}\n", [], 1),
    c("block comment closed right after", f"{E} /* vel-format: ignore*/\n", [], 1),
    c("block comment over lines, marker on the line before",
      f"/* first line\n   vel-format: ignore */\n{E}\n", [(3, "conversion")]),
    c("block comment over lines, next-line marker on the line before",
      f"/* first line\n   vel-format: ignore-next-line */\n{E}\n", [], 1),
    c("block comment over lines, marker two lines before",
      f"/*\n * vel-format: ignore\n */\n{E}\n", [(4, "conversion")]),
    c("block comment over lines, next-line marker two lines before",
      f"/*\n * vel-format: ignore-next-line\n */\n{E}\n", [(4, "conversion")]),
    c("block comment inside the call", 'emit(/* vel-format: ignore */ "{:x/%...d}");\n', [], 1),
    c("call over lines, marker after it", 'emit(\n    "{:x/%...d}"); // vel-format: ignore\n',
      [], 1),
    c("no blank after the colon", f"{E} // vel-format:ignore\n", [], 1),
    c("words after the marker", f"{E} // vel-format: ignore the test needs it\n", [], 1),
    c("a line splice continues the comment",
      f"// a note \\\nvel-format: ignore-next-line\n{E}\n", [], 1),
    c("a line splice continues the comment, marker for its own line",
      f"// a note \\\nvel-format: ignore\n{E}\n", [(3, "conversion")]),
    c("CRLF line ends", f"{E} // vel-format: ignore\r\n", [], 1),
    c("rule list naming the rule", f"{E} // vel-format: ignore[conversion]\n", [], 1),
    c("rule list with blanks", f"{E} // vel-format: ignore[ name-style , conversion ]\n", [], 1),
    c("blank before the list", f"{E} // vel-format: ignore [conversion]\n", [], 1),
    c("rule list naming another rule", f"{E} // vel-format: ignore[anchor]\n", [CONV]),
    c("next-line rule list", f"// vel-format: ignore-next-line[conversion]\n{E}\n", [], 1),
    c("next-line rule list with a blank before it",
      f"// vel-format: ignore-next-line [ conversion ]\n{E}\n", [], 1),
    c("next-line rule list naming another rule",
      f"// vel-format: ignore-next-line[anchor]\n{E}\n", [(2, "conversion")]),
    c("two markers in one comment",
      f"{E} // vel-format: ignore[anchor] vel-format: ignore[conversion]\n", [], 1),
    fmt("text file, '#' line before", f"# vel-format: ignore\n{BAD}\n", [(2, "conversion")]),
    fmt("text file, next-line marker", f"# vel-format: ignore-next-line\n{BAD}\n", [], 1),
    fmt("text file, rule list", f"# vel-format: ignore-next-line[conversion]\n{BAD}\n", [], 1),
    # Markers outside comments count for nothing.
    c("in the string argument", 'emit("{:x/%...d} //vel-format: ignore");\n', [CONV]),
    c("in a string on the line before", f'const char *s = "// vel-format: ignore";\n{E}\n',
      [(2, "conversion")]),
    c("in a macro's string", f'#define M "// vel-format: ignore"\n{E}\n', [(2, "conversion")]),
    c("in a u8 string", f'puts(u8"/* vel-format: ignore */"); {E}\n', [CONV]),
    c("in a wide string", f'puts(L"// vel-format: ignore"); {E}\n', [CONV]),
    c("in a raw string", f'puts(R"(// vel-format: ignore)"); {E}\n', [CONV]),
    c("in a raw string over lines", f'puts(R"x(\n// vel-format: ignore\n)x");\n{E}\n',
      [(4, "conversion")]),
    c("in a character literal", f"int k = '//vel-format: ignore'; {E}\n", [CONV]),
    c("in code after a string holding //", f's = "//"; {E} vel-format: ignore;\n', [CONV]),
    fmt("text file, on the format line", f"{BAD} # vel-format: ignore\n", [CONV]),
    fmt("text file, '#' after blanks is a format line", f"  # vel-format: ignore\n{BAD}\n",
        [(2, "conversion")]),
    # A malformed marker suppresses nothing and draws a warning at itself.
    c("unclosed list", f"{E} // vel-format: ignore[conversion\n", [CONV, WARN]),
    c("unclosed list in a block comment", f"{E} /* vel-format: ignore[conversion */\n",
      [CONV, WARN]),
    c("empty list", f"{E} // vel-format: ignore[]\n", [CONV, WARN]),
    c("list of commas", f"{E} // vel-format: ignore[,,,]\n", [CONV, WARN]),
    c("trailing comma", f"{E} // vel-format: ignore[conversion,]\n", [CONV, WARN]),
    c("misspelt rule", f"{E} // vel-format: ignore[conversoin]\n", [CONV, WARN]),
    c("one rule of two misspelt", f"{E} // vel-format: ignore[conversion, conversoin]\n",
      [CONV, WARN]),
    c("rules without a comma", f"{E} // vel-format: ignore[conversion anchor]\n", [CONV, WARN]),
    c("'ignored'", f"{E} // vel-format: ignored by nobody\n", [CONV, WARN]),
    c("parentheses for brackets", f"{E} // vel-format: ignore(conversion)\n", [CONV, WARN]),
    c("text glued to the list", f"{E} // vel-format: ignore[conversion]:\n", [CONV, WARN]),
    c("upper case", f"{E} // vel-format: IGNORE\n", [CONV, WARN]),
    c("prefix alone", f"{E} // vel-format:\n", [CONV, WARN]),
    c("'ignore-next'", f"// vel-format: ignore-next\n{E}\n", [(1, "suppression"),
                                                            (2, "conversion")]),
    c("'ignore-next-lines'", f"// vel-format: ignore-next-lines\n{E}\n",
      [(1, "suppression"), (2, "conversion")]),
    c("next-line marker with an empty list", f"// vel-format: ignore-next-line[]\n{E}\n",
      [(1, "suppression"), (2, "conversion")]),
    c("malformed marker before the call", f"/* vel-format: ignore[] */ {E}\n", [WARN, CONV]),
    fmt("text file, misspelt rule", f"# vel-format: ignore[conversoin]\n{BAD}\n",
        [WARN, (2, "conversion")]),
    # Another word that ends in the prefix is no marker, and draws nothing.
    c("'not-vel-format:'", f"{E} // not-vel-format: ignore\n", [CONV]),
    c("'xvel-format:'", f"{E} // xvel-format: ignore\n", [CONV]),
    c("a file name", f"{E} // see .vel-format: ignore\n", [CONV]),
    c("a path", f"{E} // tools/vel-format: ignore\n", [CONV]),
    c("no colon", f"{E} // vel-format ignore\n", [CONV]),
    # The warnings, and what markers do not cover.
    c("a suppressed warning",
      f"// vel-format: ignore-next-line[suppression]\n{E} // vel-format: ignore[bogus]\n",
      [(2, "conversion")], 1),
    c("a malformed and a well-formed marker",
      f"{E} // vel-format: ignore[bogus] vel-format: ignore[conversion]\n", [WARN], 1),
    c("an unterminated comment is none", f"{E} /* vel-format: ignore\n",
      [CONV, (1, "source")]),
    # Calls passed over, each with a note; a marker does not hide a note.
    c("argument not a literal", "emit(fmt);\n", [],
      notes=[(1, "call of 'emit' has no string literal argument; skipped")]),
    c("argument not only literals", 'emit("{:x}" x);\n', [],
      notes=[(1, "format argument of 'emit' is not made only of string literals; skipped")]),
    c("call not closed", 'emit("{:x}"\n', [], notes=[(1, "call of 'emit' is not closed; skipped")]),
    c("note beside a marker", "emit(fmt); // vel-format: ignore\n", [],
      notes=[(1, "call of 'emit' has no string literal argument; skipped")]),
]

SUMMARY = re.compile(r"^vel-format: .* checked in 1 file: .*, (\d+) suppressed$")


def run(tool, row, work):
    path = os.path.join(work, "case" + row.suffix)
    with open(path, "w", newline="") as f:
        f.write(row.text)
    env = dict(os.environ, LC_ALL="C")
    p = subprocess.run(
        [tool, "check", "--function", "emit", "--verbose", "--format=json", "case" + row.suffix],
        cwd=work, env=env, capture_output=True, text=True)
    kept = [(d["line"], d["rule"]) for d in map(json.loads, p.stdout.splitlines())]
    lines = p.stderr.splitlines()
    summary = SUMMARY.match(lines[-1]) if lines else None
    suppressed = int(summary.group(1)) if summary else None
    notes = []
    for line in lines[:-1]:
        m = re.match(r"^case\.\w+:(\d+):\d+: note: (.*)$", line)
        notes.append((int(m.group(1)), m.group(2)) if m else ("?", line))
    return kept, suppressed, notes


def main():
    tool = sys.argv[1]
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for row in ROWS:
            got = run(tool, row, work)
            want = (row.kept, row.suppressed, row.notes)
            if got != want:
                failed += 1
                print(f"{row.name}: {row.text!r}")
                for what, g, w in zip(("kept", "suppressed", "notes"), got, want):
                    if g != w:
                        print(f"  {what}: {g} (expected {w})")
    print(f"{len(ROWS) - failed} of {len(ROWS)} rows as expected")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
