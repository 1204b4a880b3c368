#!/usr/bin/env python3
"""Holds every copy of the method table to the one in host/methods.cpp, as printed by
print_method_table: the README's table (number and name), docs/methods.md's table (number,
name, documentation text, format) and its one section per method, and the designed texts
that tests/scripts/host/module_table.py checks the running module against.

Usage: check_method_tables.py PRINT_METHOD_TABLE SOURCE_DIR"""
import ast
import os
import re
import subprocess
import sys


def table_rows(path, columns):
    """The rows of the markdown table in path whose header starts "| # | Method |", as
    cells (with \\| read as |)."""
    rows, inside = [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if re.match(r"\|\s*#\s*\|\s*Method\s*\|", line):
                inside = True
                continue
            if inside and not line.startswith("|"):
                break
            if inside and not line.startswith("|---"):
                cells = [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
                rows.append(cells[:columns])
    if not rows:
        raise AssertionError("%s has no table headed | # | Method |" % path)
    return rows


def unquote(cell, mark):
    return cell[len(mark):-len(mark)] if cell.startswith(mark) and cell.endswith(mark) else cell


def module_table_copy(path):
    """The `docs` list of (name, documentation) pairs in the script."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    for node in ast.walk(tree):
        if isinstance(node, ast.Assign) and any(getattr(t, "id", None) == "docs" for t in node.targets):
            return ast.literal_eval(node.value)
    raise AssertionError("%s has no docs = [...] list" % path)


def compare(what, got, want, problems):
    for i in range(max(len(got), len(want))):
        g = got[i] if i < len(got) else "(missing)"
        w = want[i] if i < len(want) else "(none)"
        if g != w:
            problems.append("%s, row %d: %r, the table has %r" % (what, i + 1, g, w))


def main():
    tool, top = sys.argv[1], sys.argv[2]
    out = subprocess.run([tool], check=True, capture_output=True, text=True).stdout
    table = [line.split("\t") for line in out.splitlines()]
    assert len(table) == 37, "the table has %d rows" % len(table)
    problems = []

    readme = os.path.join(top, "README.md")
    compare("README.md", [(n, unquote(m, "`")) for n, m, *_ in table_rows(readme, 2)],
            [(n, name) for n, name, _, _ in table], problems)

    methods = os.path.join(top, "docs", "methods.md")
    compare("docs/methods.md",
            [(n, unquote(m, "`"), unquote(d, '"'), unquote(f, "`")) for n, m, d, f in table_rows(methods, 4)],
            [tuple(row) for row in table], problems)
    with open(methods, encoding="utf-8") as f:
        sections = re.findall(r"^### (\S+)\s*$", f.read(), re.M)
    for _, name, _, _ in table:
        if sections.count(name) != 1:
            problems.append("docs/methods.md has %d sections \"### %s\"" % (sections.count(name), name))
    for name in sorted(set(sections) - {row[1] for row in table}):
        problems.append("docs/methods.md has a section for %s, which is not a method" % name)

    script = os.path.join(top, "tests", "scripts", "host", "module_table.py")
    compare("tests/scripts/host/module_table.py", [tuple(p) for p in module_table_copy(script)],
            [(name, doc) for _, name, doc, _ in table], problems)

    if problems:
        print("The copies of the method table differ from host/methods.cpp:")
        for p in problems:
            print("  " + p)
        return 1
    print("README.md, docs/methods.md and module_table.py agree with the 37 rows of host/methods.cpp")
    return 0


if __name__ == "__main__":
    sys.exit(main())
