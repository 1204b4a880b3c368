def check(run):
    out = run["stdout"]
    assert "ShaderInvert is shader 14, shaderplasma is shader 15" in out, out
    assert "shaderlib: 12 frames" in out, out
