#!/usr/bin/env python3
"""Writes the release archive of Tobrelfin, byte for byte the same for the same inputs.

  package_zip.py --source DIR --version VERSION --output ZIP --readme TEXT FILE...

Each FILE goes into the archive under its own name, beside README.txt (TEXT
with @VERSION@ filled in and CRLF line ends, as Notepad shows them) and
SHA256SUMS (the SHA-256 of every other file, in the form sha256sum -c reads).
Names are sorted and every entry carries one time stamp: SOURCE_DATE_EPOCH
when set, else the time of the commit checked out in DIR, else 1980-01-01.
The archive is written beside ZIP and then moved over it, so that a failed
run leaves no half archive.
"""
import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import time
import zipfile

# The earliest time a zip entry can hold.
EARLIEST_ZIP_TIME = 315532800


def fail(message):
    print(f"package_zip: {message}", file=sys.stderr)
    sys.exit(1)


def archive_epoch(source):
    given = os.environ.get("SOURCE_DATE_EPOCH")
    if given is not None:
        if not given.isdigit():
            fail(f"SOURCE_DATE_EPOCH is not a number of seconds: {given!r}")
        return max(int(given), EARLIEST_ZIP_TIME)
    try:
        found = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"], capture_output=True, text=True,
                               check=True).stdout.strip()
        return max(int(found), EARLIEST_ZIP_TIME)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return EARLIEST_ZIP_TIME


def windows_text(path, version):
    try:
        with open(path, encoding="utf-8") as source:
            text = source.read()
    except (OSError, UnicodeDecodeError) as error:
        fail(f"cannot read {path}: {error}")
    text = text.replace("@VERSION@", version)
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def read_file(path):
    try:
        with open(path, "rb") as source:
            return source.read()
    except OSError as error:
        fail(f"cannot read {path}: {error}")


def checksums(members):
    lines = [f"{hashlib.sha256(data).hexdigest()}  {name}\n" for name, data in sorted(members.items())]
    return "".join(lines).encode("ascii")


def write_zip(output, members, epoch):
    stamp = time.gmtime(epoch)[:6]
    folder = os.path.dirname(os.path.abspath(output))
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(prefix=".package-", suffix=".zip", dir=folder)
    try:
        with os.fdopen(handle, "wb") as stream, zipfile.ZipFile(stream, "w") as archive:
            for name in sorted(members):
                entry = zipfile.ZipInfo(name, date_time=stamp)
                entry.compress_type = zipfile.ZIP_DEFLATED
                # MS-DOS attributes (Archive) only: no Unix owner or permission
                # bits, which zipfile would otherwise fill in for a zero.
                entry.create_system = 0
                entry.external_attr = 0x20
                archive.writestr(entry, members[name], compresslevel=9)
        os.chmod(temporary, 0o644)
        os.replace(temporary, output)
    except BaseException:
        os.unlink(temporary)
        raise


def main():
    parser = argparse.ArgumentParser(description="Writes the release archive of Tobrelfin.")
    parser.add_argument("--source", required=True, help="the source folder (for the commit time)")
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--readme", required=True, help="the text that becomes README.txt")
    parser.add_argument("files", nargs="+")
    options = parser.parse_args()

    members = {}
    for path in options.files:
        name = os.path.basename(path)
        if name in members or name in ("README.txt", "SHA256SUMS"):
            fail(f"two files of the archive would be named {name}")
        members[name] = read_file(path)
    members["README.txt"] = windows_text(options.readme, options.version)
    members["SHA256SUMS"] = checksums(members)

    try:
        write_zip(options.output, members, archive_epoch(options.source))
    except OSError as error:
        fail(f"cannot write {options.output}: {error}")
    print(f"Written: {options.output}")


if __name__ == "__main__":
    main()
