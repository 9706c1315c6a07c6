#!/usr/bin/env python3
"""The release archive's own form, without unpacking it as a user would.

  check_archive.py ARCHIVE

It passes unzip's own test; it holds exactly the six files of a release, in
sorted order, all with one time stamp and no Unix owner bits (what makes two
builds alike); README.txt has CRLF line ends only and names the version; and
the DLL's version resource, numbers and texts, is the version in the
archive's name.
"""
import os
import re
import struct
import subprocess
import sys
import zipfile

EXPECTED = ["README.txt", "SHA256SUMS", "Tobrelfin.dll", "cfgtool.exe", "example.toml", "remote-host.exe"]
FIXED_FILE_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def fixed_file_version(dll):
    # VS_FIXEDFILEINFO: signature, structure version, then the file version
    # as two 32-bit halves (major.minor, build.revision).
    at = dll.find(FIXED_FILE_INFO_SIGNATURE)
    if at < 0:
        return None
    high, low = struct.unpack_from("<II", dll, at + 8)
    return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"


def version_string(dll, key):
    # A String entry of the resource: the key in UTF-16, its terminator,
    # padding to a 32-bit boundary, then the value up to its terminator.
    match = re.search(re.escape(key.encode("utf-16-le")) + b"\0\0(?:\0\0)?((?:[^\0].|\0[^\0])*)\0\0", dll,
                      re.DOTALL)
    return match.group(1).decode("utf-16-le") if match else None


def main():
    path = sys.argv[1]
    name = os.path.basename(path)
    found = re.fullmatch(r"Tobrelfin-([0-9]+(?:\.[0-9]+)*)-win32\.zip", name)
    if not found:
        print(f"FAIL: {name} is not named Tobrelfin-VERSION-win32.zip")
        return 1
    version = found.group(1)

    tested = subprocess.run(["unzip", "-tq", path], capture_output=True, text=True)
    check(tested.returncode == 0, f"unzip -t refuses the archive: {tested.stdout}{tested.stderr}")

    with zipfile.ZipFile(path) as archive:
        entries = archive.infolist()
        names = [entry.filename for entry in entries]
        check(names == EXPECTED, f"the archive holds {names}, not {EXPECTED}")
        check(len({entry.date_time for entry in entries}) == 1,
              f"the entries carry different time stamps: {sorted({entry.date_time for entry in entries})}")
        check(all(entry.external_attr >> 16 == 0 for entry in entries), "an entry carries Unix permission bits")
        members = {entry.filename: archive.read(entry) for entry in entries}

    readme = members.get("README.txt", b"")
    check(readme.count(b"\n") > 0 and readme.count(b"\n") == readme.count(b"\r\n"),
          "README.txt has a line end that is not CRLF")
    check(b"\r\r" not in readme, "README.txt has a doubled carriage return")
    check(readme.startswith(f"Tobrelfin {version}\r\n".encode()), "README.txt does not begin with the version")
    check(b"@" + b"VERSION@" not in readme, "README.txt keeps its version placeholder")

    dll = members.get("Tobrelfin.dll", b"")
    check(fixed_file_version(dll) == version,
          f"the DLL's fixed file version is {fixed_file_version(dll)}, the archive is {version}")
    for key in ("FileVersion", "ProductVersion"):
        check(version_string(dll, key) == version,
              f"the DLL's {key} is {version_string(dll, key)!r}, the archive is {version}")

    # What the programs say never points at files only the repository has.
    for program in ("cfgtool.exe", "remote-host.exe", "Tobrelfin.dll"):
        for repository_only in (b"scripts/", b"scripts\\", b"with_xvfb", b"wine.sh"):
            check(repository_only not in members.get(program, b""),
                  f"{program} names {repository_only.decode()}, which only the repository has")

    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"{name}: the six files, one time stamp, CRLF README.txt, DLL version {version}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
