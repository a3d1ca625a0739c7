#!/usr/bin/env python3
"""Type-checks every translation unit of a build against the Windows headers.

Reads the compile commands CMake exported for the Linux build, swaps the compiler for the
mingw-w64 cross compiler in syntax-only mode and Qt's mkspec for win32-g++, and checks every
unit in parallel. The header-only dependencies (nlohmann/json, GoogleTest, Google Benchmark,
MuPDF, ICU) are made visible through a folder of links, so that the Linux C library headers
under /usr/include never enter a Windows compile. The precompiled header sets of the build are
made again with the cross compiler first, and each unit reads its set from there.

usage: check-windows.py BUILD_DIR [-j N]
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys
import threading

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


PCH_HEADER = "cmake_pch.hxx"


def pch_folder(build, header):
    """The folder of the Windows copy of a precompiled header set, named after its producer."""
    name = os.path.basename(os.path.dirname(header))
    return os.path.join(build, "windows-check", "pch", name)


def windows_command(entry, inc, build=None):
    args = shlex.split(entry["command"])
    # The words before the first option are the compiler and any launcher (ccache) in front of it.
    while args and not args[0].startswith("-"):
        args.pop(0)
    # The unit that makes a precompiled set (CMake compiles it as a header) writes the Windows
    # set; every other unit only reads.
    makes_pch = entry["file"].endswith(PCH_HEADER + ".cxx")
    out = [CROSS, "-fmax-errors=5", "-isystem", inc]
    if not makes_pch:
        out.insert(1, "-fsyntax-only")
    skip = False
    prev = None
    for a in args:
        if skip:
            skip = False
            if prev == "-o" and makes_pch:
                out += ["-o", os.path.join(pch_folder(build, entry["file"]), PCH_HEADER + ".gch")]
            continue
        if prev == "-include" and a.endswith("/" + PCH_HEADER) and build:
            a = os.path.join(pch_folder(build, a), PCH_HEADER)
        prev = a
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        # A set that does not fit a unit is read as plain headers there: the check stays the same.
        if a == "-Winvalid-pch":
            continue
        if a in ("-c", "-fPIC", "-MD", "-MMD") or a.startswith("-g"):
            continue
        if a.endswith("/mkspecs/linux-g++"):
            a = a[: -len("linux-g++")] + "win32-g++"
        if a in ("-I/usr/include", "-isystem/usr/include"):
            continue
        out.append(a)
    return out


def prepare_pch(entries, build):
    """Copies each precompiled set's header into its Windows folder, where the set is made."""
    for e in entries:
        if e["file"].endswith(PCH_HEADER + ".cxx"):
            header = e["file"][: -len(".cxx")]
            folder = pch_folder(build, header)
            os.makedirs(folder, exist_ok=True)
            shutil.copyfile(header, os.path.join(folder, PCH_HEADER))


def pch_of(entry, build):
    """The Windows folder of the precompiled set a unit reads, if any."""
    args = shlex.split(entry["command"])
    for prev, a in zip(args, args[1:]):
        if prev == "-include" and a.endswith("/" + PCH_HEADER):
            return pch_folder(build, a)
    return None


def check(entry, inc, build):
    cmd = windows_command(entry, inc, build)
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
    prepare_pch(entries, build)
    makers = [e for e in entries if e["file"].endswith(PCH_HEADER + ".cxx")]
    units = [e for e in entries if e not in makers]
    failed = []
    lock = threading.Lock()

    def report(name, rc, text):
        if rc == 0:
            return
        with lock:
            failed.append(name)
            # The first errors say what is wrong; template backtraces can run to megabytes.
            lines = text.splitlines()
            sys.stdout.write("\n".join(lines[:60]) + "\n")
            if len(lines) > 60:
                print(f"  ... {len(lines) - 60} more lines")

    checked = []

    def run(e):
        try:
            report(*check(e, inc, build))
        except Exception as exc:  # a unit that could not be checked fails the check
            report(e["file"], 1, f"{e['file']}: {exc}")
        with lock:
            checked.append(e["file"])

    # A unit that reads a precompiled set starts as soon as its set is made; the others at once.
    with concurrent.futures.ThreadPoolExecutor(max_workers=opt.j) as pool:
        made = {pool.submit(run, m): pch_folder(build, m["file"][: -len(".cxx")]) for m in makers}
        folders = set(made.values())
        waiting = {}
        for e in units:
            folder = pch_of(e, build)
            if folder in folders:
                waiting.setdefault(folder, []).append(e)
            else:
                pool.submit(run, e)
        for f in concurrent.futures.as_completed(made):
            for e in waiting.pop(made[f], []):
                pool.submit(run, e)
    if len(checked) != len(entries):
        print(f"Windows header check: only {len(checked)} of {len(entries)} translation units were checked")
        return 1
    print(f"Windows header check: {len(entries) - len(failed)} of {len(entries)} translation units pass")
    for name in failed:
        print(f"  failed: {os.path.relpath(name, os.getcwd())}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
