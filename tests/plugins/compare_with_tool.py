#!/usr/bin/env python3
"""The compiler as a second opinion on vel-format.

    compare_with_tool.py --compiler gcc|clang --cc CC --cxx CXX --plugin PLUGIN
                         --tool VEL_FORMAT --include DIR

For every case of tests/tool/cases that checks C or C++ sources (named, or
found in a directory it walks), each source is checked twice: by
`vel-format check` with the case's functions and --style, and by the compiler
with the plugin given the same functions (function=NAME[:N]), style, and
`errors`, so that the severities compare too.  A diagnostic is (file, line,
column, severity, message, rule).  Where the compiler sees the code, the two
must agree; every difference must be one of DIFFERENCES, with its reason, and
every one of DIFFERENCES must still occur, so that the table stays true.
The fixtures are compiled as they are, after fixture_prelude.h, which
declares what they use without declaring it; those that assume more are
compiled as UNIT_FLAGS says, so that the compiler sees all it can of them.
The compiler's own errors on a fixture (a directive it refuses, say) are not
compared: only diagnostics with a rule of the tool are.
"""
import argparse
import collections
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL_TESTS = os.path.join(HERE, "..", "tool")
FIXTURES = os.path.join(TOOL_TESTS, "fixtures")
SOURCE_SUFFIXES = (".c", ".h", ".cc", ".cpp", ".cxx", ".hh", ".hpp", ".hxx")
RULES = {"syntax", "descriptor", "conversion", "numbering", "field-name", "name-style",
         "int-group", "anchor", "humanize", "limit", "source", "suppression", "other"}
DIAGNOSTIC = re.compile(r"^(\S+?):(\d+):(\d+): (warning|error): (.*) \[([a-z-]+)\]$")

# Fixtures that are C in name but call ns::emit, which only C++ has.
COMPILED_AS_CXX = {"literals.c", "project/src/emit.c"}

# What a fixture is compiled with besides the prelude, so that the compiler
# sees the calls it holds.
UNIT_FLAGS = {
    # The headers it includes (empty ones), and the macros that take the
    # branch of "#if defined(A) && B > 1" and the first of "#ifdef A" in it.
    # The call whose literals an "#ifdef A" joins then passes the valid
    # "{:joined-across{:a}", so neither reports it (the tool passes over a
    # call with a directive among its arguments).
    "directives.c": ["-I", os.path.join(HERE, "fixture_headers"), "-DA", "-DB=2"],
    # The templates, names and Log that its calls use without declaring
    # them.  Its last line, "emit < n" (no call), the compiler reads as the
    # start of a template's arguments and refuses, in its own words.
    "templates.cpp": ["-include", os.path.join(HERE, "templates_prelude.h")],
}

Difference = collections.namedtuple(
    "Difference", "compilers file line column rule side reason")

# Each place where a compiler and the tool differ by design.  `side` says who
# reports there: "tool" (the plugin does not) or "plugin" (the tool does not).
SOURCE_TEXT = ("a fault of the source text itself, which the tool reports with the rule "
               "'source'; the compiler reports it as its own error, in its own words")
OUTSIDE = ("the call stands outside any function: to the compiler it is a declaration, "
           "which it refuses, so there is no call to check")
MARKER = ("a malformed 'vel-format:' suppression marker in a comment, which the tool warns "
          "about: the compiler does not read the tool's comments (the plugin reports a "
          "malformed #pragma vel_format, their counterpart)")
NOT_COMPILED = ("inside '#if defined(A) && B > 1', a branch of '#ifdef A' other than its "
                "first: no definition of A and B compiles it, so the compiler never sees "
                "the call, which the tool reads in every branch")
DIFFERENCES = [
    Difference("gcc", "calls.c", 22, 6, "humanize", "tool",
               "gcc cannot place the bytes of a literal that a line splice cuts (the token "
               "runs over two lines, which its string locations do not follow), so the "
               "plugin puts the diagnostic where the literal starts (next row); clang "
               "places the byte"),
    Difference("gcc", "calls.c", 21, 17, "humanize", "plugin",
               "the row above, at the start of the spliced literal"),
    Difference("gcc", "nested_calls.c", 7, 18, "humanize", "plugin",
               "the call is never closed: the tool passes over it, gcc's parser closes it "
               "at the end of the file and the plugin checks it (clang drops the call)"),
    Difference("gcc clang", "bom.c", 1, 17, "humanize", "tool", OUTSIDE),
    Difference("gcc clang", "tree/sub/b.c", 1, 20, "conversion", "tool", OUTSIDE),
    Difference("gcc clang", "project/src/emit.c", 3, 20, "name-style", "plugin",
               "two warnings that a 'vel-format: ignore[name-style]' comment silences for "
               "the tool: the compiler does not read the tool's comments (#pragma "
               "vel_format silences the plugin)"),
    Difference("gcc clang", "project/src/emit.c", 5, 18, "humanize", "plugin",
               "silenced for the tool by the 'vel-format: ignore-next-line' comment on the "
               "line before"),
    Difference("gcc clang", "directives.c", 15, 18, "syntax", "tool", NOT_COMPILED),
    Difference("gcc clang", "directives.c", 17, 18, "syntax", "tool", NOT_COMPILED),
    Difference("gcc clang", "directives.c", 52, 29, "syntax", "tool",
               "the call is the body of '#define WARN()', which the fixture never expands, "
               "so the compiler has no call to check; the tool checks a macro's body as "
               "written"),
    Difference("gcc clang", "markers.c", 5, 35, "suppression", "tool", MARKER),
    Difference("gcc clang", "markers.c", 6, 35, "suppression", "tool", MARKER),
    Difference("gcc clang", "markers.c", 7, 35, "suppression", "tool", MARKER),
    Difference("gcc clang", "markers.c", 8, 35, "suppression", "tool", MARKER),
    Difference("gcc clang", "markers.c", 9, 35, "suppression", "tool", MARKER),
    Difference("gcc clang", "markers.c", 11, 22, "conversion", "plugin",
               "silenced for the tool by the 'vel-format: ignore[conversion]' comment on its "
               "line: the compiler does not read the tool's comments (#pragma vel_format "
               "silences the plugin)"),
    Difference("gcc clang", "bad_raw_strings.cpp", 4, 18, "source", "tool", SOURCE_TEXT),
    Difference("gcc clang", "bad_raw_strings.cpp", 4, 20, "source", "tool", SOURCE_TEXT),
    Difference("gcc clang", "bad_raw_strings.cpp", 5, 19, "source", "tool", SOURCE_TEXT),
    Difference("gcc clang", "bad_raw_strings.cpp", 6, 21, "source", "tool", SOURCE_TEXT),
    Difference("gcc clang", "unterminated.c", 3, 17, "source", "tool", SOURCE_TEXT),
    Difference("gcc clang", "unterminated.c", 5, 14, "source", "tool", SOURCE_TEXT),
    Difference("gcc clang", "unterminated.c", 7, 1, "source", "tool", SOURCE_TEXT),
    Difference("gcc clang", "unterminated_escape.c", 2, 19, "source", "tool", SOURCE_TEXT),
    Difference("gcc clang", "unterminated_escape.c", 2, 20, "source", "tool", SOURCE_TEXT),
    Difference("gcc clang", "unterminated_escape.c", 4, 15, "source", "tool", SOURCE_TEXT),
]


def read_case(path):
    """The functions, style and operands of a `vel-format check` case."""
    with open(path) as f:
        words = [w for w in f.read().splitlines() if w]
    if not words or words[0] != "check":
        return None
    functions, style, operands = [], False, []
    takes_value = {"--function", "--format", "--color", "--jobs", "-j"}
    k = 1
    while k < len(words):
        w = words[k]
        if w in takes_value:
            if w == "--function":
                functions.append(words[k + 1])
            k += 2
            continue
        if w.startswith("--function="):
            functions.append(w.split("=", 1)[1])
        elif w == "--style":
            style = True
        elif not w.startswith("-"):
            operands.append(w)
        k += 1
    return functions, style, operands


def settings_of(directory):
    """The functions and style of a .vel-format file at the top of a walk."""
    functions, style = [], False
    path = os.path.join(FIXTURES, directory, ".vel-format")
    if os.path.exists(path):
        # The tool reads past a byte-order mark before the first setting.
        with open(path, encoding="utf-8-sig") as f:
            for line in f.read().splitlines():
                parts = line.split()
                if len(parts) == 2 and parts[0] == "function":
                    functions.append(parts[1])
                elif len(parts) == 2 and parts[0] == "style":
                    style = parts[1] == "on"
    return functions, style


def sources_under(directory):
    found = []
    for root, dirs, files in os.walk(os.path.join(FIXTURES, directory)):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(files):
            path = os.path.join(root, name)
            if not name.startswith(".") and name.endswith(SOURCE_SUFFIXES) and os.path.isfile(path):
                found.append(os.path.relpath(os.path.join(root, name), FIXTURES))
    return found


def units():
    """(source, functions, style) to check, with the cases they come from."""
    found = collections.OrderedDict()
    cases = sorted(f for f in os.listdir(os.path.join(TOOL_TESTS, "cases")) if f.endswith(".args"))
    for case in cases:
        read = read_case(os.path.join(TOOL_TESTS, "cases", case))
        if read is None:
            continue
        functions, style, operands = read
        for operand in operands:
            path = os.path.join(FIXTURES, operand)
            if os.path.isdir(path):
                more, more_style = settings_of(operand)
                for source in sources_under(operand):
                    key = (source, tuple(functions + more), style or more_style)
                    found.setdefault(key, []).append(case[:-5])
            elif operand.endswith(SOURCE_SUFFIXES) and os.path.isfile(path):
                found.setdefault((operand, tuple(functions), style), []).append(case[:-5])
    return found


def diagnostics(output):
    found = collections.Counter()
    for line in output.splitlines():
        m = DIAGNOSTIC.match(line.rstrip())
        if m and m[6] in RULES:
            found[(m[1], int(m[2]), int(m[3]), m[4], m[5], m[6])] += 1
    return found


def run(command):
    return subprocess.run(command, cwd=FIXTURES, capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C", NO_COLOR="1"))


def main():
    p = argparse.ArgumentParser()
    for name in ("compiler", "cc", "cxx", "plugin", "tool", "include"):
        p.add_argument("--" + name, required=True)
    a = p.parse_args()

    failed = False
    unexplained, seen = [], set()
    print(f"{'source':24} {'functions':34} agree  differ  cases")
    for (source, functions, style), cases in units().items():
        tool_command = [a.tool, "check", "--color=never"] + (["--style"] if style else [])
        for f in functions:
            tool_command += ["--function", f]
        tool = run(tool_command + [source])
        if tool.returncode == 2 and not diagnostics(tool.stdout):
            # A case of the tool's usage errors (an unknown function, no
            # function at all, bad settings): nothing is checked.
            print(f"{source:24} {' '.join(functions):34} (no check: {', '.join(cases)} "
                  "is a usage error of the tool)")
            continue
        cxx = source.endswith(SOURCE_SUFFIXES[2:]) or source in COMPILED_AS_CXX
        compile_command = [a.cxx if cxx else a.cc, "-fsyntax-only", "-I", a.include,
                           "-include", os.path.join(HERE, "fixture_prelude.h")]
        if cxx and not source.endswith(SOURCE_SUFFIXES[2:]):
            compile_command += ["-x", "c++"]
        compile_command += UNIT_FLAGS.get(source, [])
        if a.compiler == "gcc":
            compile_command.append("-fdiagnostics-plain-output")
        else:
            compile_command += ["-fno-caret-diagnostics", "-fno-color-diagnostics"]
        compile_command += ["-fplugin=" + a.plugin, "-fplugin-arg-vel_format-errors"]
        if style:
            compile_command.append("-fplugin-arg-vel_format-style")
        for f in functions:
            compile_command.append("-fplugin-arg-vel_format-function=" + f)
        compiled = run(compile_command + [source])
        from_tool = diagnostics(tool.stdout)
        from_plugin = diagnostics(compiled.stderr + compiled.stdout)
        only_tool = from_tool - from_plugin
        only_plugin = from_plugin - from_tool
        agree = sum((from_tool & from_plugin).values())
        differ = sum(only_tool.values()) + sum(only_plugin.values())
        print(f"{source:24} {' '.join(functions):34} {agree:5}  {differ:6}  {', '.join(cases)}")
        for side, items in (("tool", only_tool), ("plugin", only_plugin)):
            for d in items.elements():
                key = (d[0], d[1], d[2], d[5], side)
                known = [x for x in DIFFERENCES
                         if a.compiler in x.compilers.split()
                         and (x.file, x.line, x.column, x.rule, x.side) == key]
                if known:
                    seen.add(known[0])
                    print(f"    only the {side}: {d[0]}:{d[1]}:{d[2]} [{d[5]}]: {known[0].reason}")
                else:
                    unexplained.append((side, d, compile_command + [source]))
    for side, d, command in unexplained:
        failed = True
        print(f"UNEXPLAINED: only the {side} reports {d[0]}:{d[1]}:{d[2]}: {d[3]}: {d[4]} [{d[5]}]")
        print("    compiled with: " + " ".join(command))
    for x in DIFFERENCES:
        if a.compiler in x.compilers.split() and x not in seen:
            failed = True
            print(f"STALE: the listed difference {x.file}:{x.line}:{x.column} [{x.rule}] "
                  f"(only the {x.side}) no longer occurs")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
