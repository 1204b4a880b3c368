# Every example message that docs/errors.md quotes for bad arguments and values must be a
# message the program really gives (error_examples.py printed them).
import os
import re

DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "docs")


def quoted_examples():
    text = open(os.path.join(DOCS, "errors.md"), encoding="utf-8").read()
    section = text.split("## Arguments", 1)[1].split("## Order of checks", 1)[0]
    for line in section.splitlines():
        if line.startswith("|"):
            line = re.sub(r"`[^`]*`", "", line)  # code, not messages
            for quoted in re.findall(r'"([^"*]+)"', line):
                yield quoted


def check(run):
    given = run["stdout"].splitlines()
    assert not [g for g in given if g.startswith("no error")], given
    examples = list(quoted_examples())
    assert len(examples) >= 8, examples
    for example in examples:
        if example in ("shader2d",):  # a routine's name, not a message
            continue
        assert any(g.split(": ", 1)[1] == example for g in given), \
            "docs/errors.md quotes %r, which the program does not say; it says %r" % (example, given)
