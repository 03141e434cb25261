#!/usr/bin/env python3
"""Writes bench/corpus_printf.txt from bench/corpus.txt, and
bench/corpus_short_printf.txt from bench/corpus_short.txt.

Each format string becomes the printf format that writes the same output:
literal text as it stands (with '%' doubled), doubled-brace text with single
braces, a field with a format text as that text, a value field without one as
"%s", and any other field without a format text as its content written out
literally.  Colour, anchor and gettext fields write nothing.  Encoding formats
are for machine-readable output and are left out.  The colon and white
modifiers add the ':' and the blank they stand for.

Both files hold one string a line, in C escapes (\\n, \\t, \\\\, \\").
"""
import pathlib
import sys

ROLES = set("CDEFGLNPTUVW[]")
LONG_ROLES = {
    "color": "C", "decoration": "D", "error": "E", "format": "F", "label": "L",
    "note": "N", "padding": "P", "title": "T", "units": "U", "value": "V",
    "warning": "W", "start-anchor": "[", "stop-anchor": "]",
}
SILENT_ROLES = set("CG[]")


def c_unescape(line):
    out, i = [], 0
    table = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "r": "\r"}
    while i < len(line):
        if line[i] == "\\":
            out.append(table[line[i + 1]])
            i += 2
        else:
            out.append(line[i])
            i += 1
    return "".join(out)


def c_escape(text):
    return (text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")
            .replace("\r", "\\r").replace('"', '\\"'))


def drop_escapes(text):
    """A backslash keeps the next character from ending a field part."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            i += 1
        out.append(text[i])
        i += 1
    return "".join(out)


def scan_part(s, i):
    """Content or format text: up to an unescaped '/' or '}'."""
    while s[i] not in "/}":
        i += 2 if s[i] == "\\" else 1
    return i


def modifiers_of(descriptor):
    words = descriptor.split(",")
    letters = set(words[0])
    names = {word.strip() for word in words[1:]}
    return ("c" in letters or "colon" in names), ("w" in letters or "white" in names)


def role_of(descriptor):
    role = "V"
    words = descriptor.split(",")
    for c in words[0]:
        if c in ROLES:
            role = c
    for word in words[1:]:
        role = LONG_ROLES.get(word.strip(), role)
    return role


def printf_equivalent(s):
    out, i = [], 0
    while i < len(s):
        if s.startswith("{{", i):
            close = s.index("}}", i + 2)
            out.append(s[i + 1:close + 1].replace("%", "%%"))
            i = close + 2
        elif s[i] == "{":
            colon = s.index(":", i)
            role = role_of(s[i + 1:colon])
            colon_after, white_after = modifiers_of(s[i + 1:colon])
            end = scan_part(s, colon + 1)
            content = s[colon + 1:end]
            fmt = None
            if s[end] == "/":
                fmt_end = scan_part(s, end + 1)
                fmt = s[end + 1:fmt_end]
                end = s.index("}", fmt_end)
            if role in SILENT_ROLES:
                pass
            elif fmt is not None:
                out.append(drop_escapes(fmt))
            elif role == "V":
                out.append("%s")
            else:
                out.append(drop_escapes(content).replace("%", "%%"))
            if role not in SILENT_ROLES:
                out.append(":" if colon_after else "")
                out.append(" " if white_after else "")
            i = end + 1
        else:
            out.append(s[i].replace("%", "%%"))
            i += 1
    return "".join(out)


def main():
    here = pathlib.Path(__file__).resolve().parent
    for source, target in (("corpus.txt", "corpus_printf.txt"),
                           ("corpus_short.txt", "corpus_short_printf.txt")):
        lines = (here / source).read_text(encoding="utf-8").splitlines()
        result = [c_escape(printf_equivalent(c_unescape(line))) for line in lines if line]
        (here / target).write_text("\n".join(result) + "\n", encoding="utf-8")
        print(f"{target}: {len(result)} printf formats written", file=sys.stderr)


if __name__ == "__main__":
    main()
