#!/usr/bin/env python3
"""Type-checks every translation unit of a build against the Windows headers.

Reads the compile commands CMake exported for the Linux build, swaps the compiler for the
mingw-w64 cross compiler in syntax-only mode and Qt's mkspec for win32-g++, and checks every
unit in parallel. The header-only dependencies (nlohmann/json, GoogleTest, Google Benchmark,
MuPDF, ICU) are made visible through a folder of links, so that the Linux C library headers
under /usr/include never enter a Windows compile.

usage: check-windows.py BUILD_DIR [-j N]
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

CROSS = "x86_64-w64-mingw32-g++-posix"
HEADER_ONLY = ["nlohmann", "gtest", "gmock", "benchmark", "mupdf", "unicode"]


def header_folder(build):
    """A folder holding links to the header-only dependencies, and nothing else of /usr/include."""
    inc = os.path.join(build, "windows-check", "include")
    os.makedirs(inc, exist_ok=True)
    for name in HEADER_ONLY:
        src = os.path.join("/usr/include", name)
        dst = os.path.join(inc, name)
        if os.path.isdir(src) and not os.path.lexists(dst):
            os.symlink(src, dst)
    return inc


def windows_command(entry, inc):
    args = shlex.split(entry["command"])
    # The words before the first option are the compiler and any launcher (ccache) in front of it.
    while args and not args[0].startswith("-"):
        args.pop(0)
    out = [CROSS, "-fsyntax-only", "-fmax-errors=5", "-isystem", inc]
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-fPIC", "-MD", "-MMD") or a.startswith("-g"):
            continue
        if a.endswith("/mkspecs/linux-g++"):
            a = a[: -len("linux-g++")] + "win32-g++"
        if a in ("-I/usr/include", "-isystem/usr/include"):
            continue
        out.append(a)
    return out


def check(entry, inc):
    cmd = windows_command(entry, inc)
    p = subprocess.run(cmd, cwd=entry["directory"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return entry["file"], p.returncode, p.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 4)
    opt = ap.parse_args()
    build = os.path.abspath(opt.build)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = [e for e in json.load(f) if e["file"].endswith((".cpp", ".cc", ".cxx", ".in"))]
    inc = header_folder(build)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=opt.j) as pool:
        for name, rc, text in pool.map(lambda e: check(e, inc), entries):
            if rc != 0:
                failed.append(name)
                # The first errors say what is wrong; template backtraces can run to megabytes.
                lines = text.splitlines()
                sys.stdout.write("\n".join(lines[:60]) + "\n")
                if len(lines) > 60:
                    print(f"  ... {len(lines) - 60} more lines")
    print(f"Windows header check: {len(entries) - len(failed)} of {len(entries)} translation units pass")
    for name in failed:
        print(f"  failed: {os.path.relpath(name, os.getcwd())}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
