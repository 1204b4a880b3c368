#!/usr/bin/env python3
"""Writes the wheel of the module plexo: dist/plexo-VERSION-cp38-abi3-linux_x86_64.whl.

The wheel holds build/python/plexo.abi3.so (stable ABI: one file for every CPython 3.8+) and
the dist-info files pip reads (METADATA, WHEEL, RECORD). It is written as a zip here, with
fixed time stamps, so that the same module gives the same wheel and nothing is fetched."""
import argparse
import base64
import hashlib
import os
import sys
import zipfile

TAG = "cp38-abi3-linux_x86_64"
STAMP = (2020, 1, 1, 0, 0, 0)  # zip time stamps cannot be older than 1980


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--module", required=True, help="the built plexo.abi3.so")
    ap.add_argument("--version", required=True)
    ap.add_argument("--readme", help="the long description (README.md)")
    ap.add_argument("--out", required=True, help="the folder the wheel goes to")
    a = ap.parse_args()

    info = "plexo-%s.dist-info" % a.version
    readme = open(a.readme, encoding="utf-8").read() if a.readme else ""
    files = [
        ("plexo.abi3.so", open(a.module, "rb").read()),
        (info + "/METADATA", (
            "Metadata-Version: 2.1\n"
            "Name: plexo\n"
            "Version: %s\n"
            "Summary: A script-driven software renderer for small games, demos and presentations\n"
            "Requires-Python: >=3.8\n"
            "Description-Content-Type: text/markdown\n\n%s" % (a.version, readme)).encode("utf-8")),
        (info + "/WHEEL", (
            "Wheel-Version: 1.0\n"
            "Generator: plexo tools/wheel/make_wheel.py\n"
            "Root-Is-Purelib: false\n"
            "Tag: %s\n" % TAG).encode()),
    ]
    record = "".join(record_line(n, d) + "\n" for n, d in files) + info + "/RECORD,,\n"
    files.append((info + "/RECORD", record.encode()))

    os.makedirs(a.out, exist_ok=True)
    wheel = os.path.join(a.out, "plexo-%s-%s.whl" % (a.version, TAG))
    tmp = wheel + ".part"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files:
            entry = zipfile.ZipInfo(name, STAMP)
            entry.external_attr = (0o755 if name.endswith(".so") else 0o644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(entry, data)
    os.replace(tmp, wheel)
    print(wheel)
    return 0


if __name__ == "__main__":
    sys.exit(main())
