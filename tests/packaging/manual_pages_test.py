#!/usr/bin/env python3
"""The manual pages against what they describe.

help PAGE PROGRAM: the long options that PROGRAM --help lists are the ones the page's synopsis,
commands and options list.
header PAGE HEADER: the functions that the header declares are the ones the page's synopsis
declares, and the page's description tells of each.
Every page renders without a warning from groff.
"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")


def page_text(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Font changes and escaped hyphens, as a reader sees them.
    return re.sub(r"\\f[BIRP]", "", text).replace("\\-", "-").replace("\\e", "\\")


def render_problems(path):
    run = subprocess.run(["groff", "-man", "-ww", "-z", "-Tutf8", path], capture_output=True, text=True)
    problems = run.stderr.strip()
    return problems if problems or run.returncode == 0 else f"groff exit {run.returncode}"


def check_help(page, program):
    run = subprocess.run([program, "--help"], capture_output=True, text=True,
                         env={"PATH": "/usr/bin:/bin", "QT_QPA_PLATFORM": "offscreen"})
    if run.returncode != 0:
        return [f"{program} --help: exit {run.returncode}: {run.stderr}"]
    in_help = set(OPTION.findall(run.stdout))
    # The program's own options: those of its synopsis, commands and options, not another
    # program's in the description or the examples.
    sections = re.split(r"^\.SH +", page_text(page), flags=re.M)
    own = [text for text in sections if text.split("\n", 1)[0].strip('" ') in ("SYNOPSIS", "COMMANDS", "OPTIONS")]
    in_page = set(OPTION.findall("\n".join(own)))
    problems = []
    if not in_help:
        problems.append(f"{program} --help lists no option: {run.stdout!r}")
    if in_help - in_page:
        problems.append(f"{page} lacks {sorted(in_help - in_page)}, which {program} --help lists")
    if in_page - in_help:
        problems.append(f"{page} lists {sorted(in_page - in_help)}, which {program} --help does not")
    return problems


def check_header(page, header):
    with open(header, encoding="utf-8") as f:
        declared = set(re.findall(r"VEXO_API[^;]*?\b(VEXO_\w+)\s*\(", f.read(), re.S))
    text = page_text(page)
    synopsis = text.split(".SH SYNOPSIS", 1)[1].split(".SH DESCRIPTION", 1)[0]
    description = text.split(".SH DESCRIPTION", 1)[1].split(".SH EXAMPLES", 1)[0]
    in_synopsis = set(re.findall(r"\b(VEXO_\w+)\(", synopsis))
    described = set(re.findall(r"\b(VEXO_[A-Za-z0-9]+)\b", description))
    problems = []
    if not declared:
        problems.append(f"{header} declares no function")
    if declared - in_synopsis:
        problems.append(f"{page}'s synopsis lacks {sorted(declared - in_synopsis)}, which {header} declares")
    if in_synopsis - declared:
        problems.append(f"{page}'s synopsis has {sorted(in_synopsis - declared)}, which {header} does not declare")
    if declared - described:
        problems.append(f"{page}'s description does not tell of {sorted(declared - described)}")
    return problems


def main(arguments):
    problems = []
    checks = 0
    while arguments:
        kind, page, subject, *arguments = arguments
        problems += check_help(page, subject) if kind == "help" else check_header(page, subject)
        rendered = render_problems(page)
        if rendered:
            problems.append(f"{page} renders with warnings: {rendered}")
        checks += 1
    for problem in problems:
        print("FAIL:", problem)
    print(f"{checks} pages checked, {len(problems)} problems")
    return 1 if problems or checks == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
