# After the close: nothing of the script ran past it.
def check(run):
    assert "the loop ended" not in run["stdout"], run["stdout"]
    assert run["stdout"].count("printed before the close") == 1, run["stdout"]
