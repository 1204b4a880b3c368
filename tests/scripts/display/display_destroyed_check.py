# After the destruction: nothing of the script ran past it, and no X error was written.
def check(run):
    assert "the loop ended" not in run["stdout"], run["stdout"]
    assert run["stdout"].count("printed before the destruction") == 1, run["stdout"]
    assert "X Error" not in run["stderr"] and "X error" not in run["stderr"], run["stderr"]
