#!/usr/bin/env python3
"""cfgtool sheet in a real browser: the sheets of the example configuration,
of a large one (300 sets, 1000-byte names, 100-button sequences) and of one
with hostile names are written by cfgtool, parsed as strict XML, drawn by
headless Chromium (a copy of each with a checking script, sheet_check.js),
printed to PDF on A4 and on Letter and to PNG pictures.

usage: sheet_browser_test.py CFGTOOL WORK_FOLDER

Exit status 0 when every check holds, 1 when one fails, 77 (skipped) where
Chromium is missing or cannot run; under CI (CI set) that is a failure.
"""
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))
FSI, PDI = "\u2068", "\u2069"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)
    return condition


def chromium_command():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """Headless Chromium, each run with a fresh profile of its own (so that
    runs go side by side), nothing fetched or synced."""

    def __init__(self, program, work):
        self.program = program
        self.work = work

    def run(self, *arguments, timeout=600):
        with tempfile.TemporaryDirectory(prefix="chromium-profile-", dir=self.work) as profile:
            command = [self.program, "--headless", "--disable-gpu", "--no-first-run",
                       "--disable-background-networking", "--disable-component-update", "--disable-sync",
                       "--hide-scrollbars", "--user-data-dir=" + profile]
            if os.geteuid() == 0:
                command.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
            command += list(arguments)
            return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)

    def dump_dom(self, path):
        result = self.run("--dump-dom", "file://" + path)
        return result.stdout.decode("utf-8", "replace")

    def pdf(self, path, out):
        self.run("--no-pdf-header-footer", "--print-to-pdf=" + out, "file://" + path)
        return os.path.exists(out)

    def screenshot(self, path, out, width=1300, height=1000):
        self.run("--window-size=%d,%d" % (width, height), "--screenshot=" + out, "file://" + path)
        return os.path.exists(out)


def toml_string(text):
    out = '"'
    for c in text:
        if c in '"\\':
            out += "\\" + c
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out += "\\u%04X" % ord(c)
        else:
            out += c
    return out + '"'


def cut_utf8(text, size):
    """`text` cut to at most `size` bytes of UTF-8, never inside a character."""
    data = text.encode("utf-8")[:size]
    return data.decode("utf-8", "ignore")


class Text:
    """A configuration as the text cfgtool import reads."""

    def __init__(self):
        self.lines = []

    def set(self, name, timeout=None, suppress=None):
        self.lines += ["", "[[set]]", "name = " + toml_string(name)]
        if timeout is not None:
            self.lines.append("timeout = %d" % timeout)
        if suppress is not None:
            self.lines.append("suppress = " + toml_string(suppress))

    def key(self, button, event, action, **fields):
        self.lines += ["[[set.key]]", "button = " + toml_string(button), "event = " + toml_string(event),
                       "action = " + toml_string(action)]
        self.fields(fields)

    def sequence(self, buttons, action, **fields):
        self.lines += ["[[set.sequence]]", "buttons = " + toml_string(buttons), "action = " + toml_string(action)]
        self.fields(fields)

    def process(self, suffix, set_name):
        self.lines += ["", "[[process]]", "suffix = " + toml_string(suffix), "set = " + toml_string(set_name)]

    def fields(self, fields):
        for key, value in fields.items():
            if isinstance(value, bool):
                self.lines.append("%s = %s" % (key, "true" if value else "false"))
            elif isinstance(value, int):
                self.lines.append("%s = %d" % (key, value))
            elif isinstance(value, list):
                self.lines.append("%s = [%s]" % (key, ", ".join(toml_string(v) for v in value)))
            else:
                self.lines.append("%s = %s" % (key, toml_string(value)))

    def write(self, path):
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(self.lines) + "\n")


SHORT_NAMES = ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Hand", "LClk", "RClk", "LDClk", "RDClk", "DPR",
               "DPU", "DPL", "DPD", "DPUR", "DPDR", "DPUL", "DPDL", "Chan+", "Chan-", "Vol+", "Vol-", "Mute", "Menu",
               "Check", "Up", "Down", "Left", "Right", "OK", "FF", "RW", "Play", "Pause", "Stop", "Rec", "Watch",
               "A", "B", "C", "D", "E", "F", "Resiz", "Web", "Help", "Info", "Power", "Book", "ATI", "TV", "TV-2",
               "FM", "DVD", "Guide"]


def large_names(count):
    names = []
    for i in range(count):
        stem = "Set %03d " % i
        filler = "Wohnzimmer-Fernbedienung Ω %d " % i
        names.append(cut_utf8(stem + filler * 60, 1000))
    return names


def large_text(path):
    """300 sets with 1000-byte names; every button pushed, many held and
    released, sets named in descriptions, sequences of up to 100 buttons."""
    names = large_names(300)
    text = Text()
    keys = ["F%d" % n for n in range(1, 13)] + ["A", "B", "Page Up", "Page Down", "Volume Up"]
    for s, name in enumerate(names):
        text.set(name, timeout=1000 + s, suppress="When a sequence is completed" if s % 2 else None)
        for b, short in enumerate(SHORT_NAMES):
            text.key(short, "Pushed", "Use Keyboard", key=keys[(b + s) % len(keys)], modifiers=["Ctrl", "Alt"])
            if b % 3 == 0:
                text.key(short, "Held", "Control Set", set=names[(s + b + 1) % len(names)])
            if b % 5 == 0:
                text.key(short, "Released", "Run Program",
                         program="C:\\Program Files\\Media Center %d\\player-with-a-long-name-%d.exe" % (s, b))
        for q in range(30):
            length = 100 if q % 3 == 0 else 2 + q % 4
            buttons = ", ".join(SHORT_NAMES[(q * 7 + k) % 60] for k in range(length))
            text.sequence(buttons, "Window Message", message=32768 + q, wparam=q, lparam=-q)
    for s in range(0, 300, 15):
        text.process("\\program-%03d.exe" % s, names[s])
    text.write(path)
    return names


HOSTILE = [
    "</svg><script>document.title='owned'</script>",
    "\"Q\" & 'A' <b>bold</b> &amp; ]]> <!-- -->",
    "\u05e9\u05dc\u05d5\u05dd \u202eevil\u2069 \u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
    "e\u0301\u0302\u0303 n\u0303 Z\u0324\u0354\u0367\u0311\u0313a\u0308\u0356\u032d\u0308\u0307 o\u0319\u0314",
    cut_utf8("\u65e5\u672c\u8a9e\u306e\u30ea\u30e2\u30b3\u30f3 \U0001F4FA\U0001F3AE " * 80, 1000),
    "bell\u0007 tab\there \u200d\u200d",
]


def hostile_text(path):
    text = Text()
    text.set("Default")
    for i, name in enumerate(HOSTILE):
        text.key(str(i + 1), "Pushed", "Control Set", set=name)
        text.key(str(i + 1), "Held", "Control Set", mode="Defer to", set=name)
    text.key("Play", "Pushed", "Run Program", program="C:\\x\\<img src=x onerror=alert(1)>.exe")
    text.key("Stop", "Released", "Run Program", program="C:\\\u05d0\u05d1\\\u202e\u0645\u0634\u063a\u0644.exe")
    for name in HOSTILE:
        text.set(name)
        text.key("OK", "Pushed", "Control Set", set="Default")
        text.sequence("A, B", "Control Set", set=name)
    text.process("\\<script>alert(1)</script>.exe", HOSTILE[0])
    text.process("\\\u202eexe.evil", HOSTILE[2])
    text.write(path)


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def shown(text):
    return (text or "").replace(FSI, "").replace(PDI, "")


def check_markup(html_path, label, names):
    """A strict XML parse: well-formed, nothing but the sheet's own elements,
    and every name there whole as text."""
    try:
        root = ElementTree.parse(html_path).getroot()
    except ElementTree.ParseError as error:
        check(False, "%s: not well-formed: %s" % (label, error))
        return
    elements = list(root.iter())
    tags = {e.tag.split("}")[-1] for e in elements}
    check(tags <= {"html", "head", "meta", "title", "style", "body", "p", "section", "svg", "rect", "g", "text"},
          "%s: unexpected elements %s" % (label, sorted(tags)))
    check(not any(a.lower().startswith("on") or a.lower() in ("href", "src", "xlink:href")
                  for e in elements for a in e.attrib), "%s: an attribute that acts" % label)
    texts = [shown(e.text) for e in elements] + [shown(e.get("aria-label")) for e in elements]
    for name in names:
        expected = clean(name)
        check(any(expected in t for t in texts), "%s: the name %r is not there whole" % (label, expected[:60]))
    if shutil.which("xmllint"):
        result = run(["xmllint", "--noout", "--nonet", html_path])
        check(result.returncode == 0, "%s: xmllint: %s" % (label, result.stderr.decode()[:300]))


def clean(name):
    """A name as the sheet shows it: controls as U+FFFD, tabs as blanks, no direction controls."""
    out = ""
    for c in name:
        if c == "\t":
            out += " "
        elif ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F:
            out += "\ufffd"
        elif not 0x2066 <= ord(c) <= 0x2069 and not 0x202A <= ord(c) <= 0x202E:
            out += c
    return out


def inject(html_path, out_path, extra_head="", script=True):
    """A copy of the sheet for the test: with the checking script (and the
    policy that forbids scripts taken out), or with a print style."""
    with open(html_path, encoding="utf-8") as source:
        page = source.read()
    if script:
        page = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*/>', "", page)
        with open(os.path.join(HERE, "sheet_check.js"), encoding="utf-8") as checker:
            page = page.replace("</body>", "<script>\n" + checker.read() + "\n</script>\n</body>")
    page = page.replace("</head>", extra_head + "</head>")
    with open(out_path, "w", encoding="utf-8") as out:
        out.write(page)


def measure(browser, html_path, work, label):
    checked = os.path.join(work, label + "-checked.html")
    inject(html_path, checked)
    dom = browser.dump_dom(checked)
    # The last: the page's text may hold anything.
    found = re.findall(r'<pre id="sheet-check">(.*?)</pre>', dom[dom.rfind('<pre id="sheet-check">'):], re.S)
    if not check(bool(found), "%s: the checking script gave nothing" % label):
        return None
    text = found[-1].replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")
    report = json.loads(text)
    for problem in report["problems"]:
        check(False, "%s: %s" % (label, problem))
    check(report["scripts"] == 1, "%s: %d scripts in the page, the test's own alone expected" % (label, report["scripts"]))
    check(report["handlers"] == 0, "%s: event handlers in the page" % label)
    return report


def page_count(pdf_path):
    if shutil.which("pdfinfo"):
        result = run(["pdfinfo", pdf_path])
        found = re.search(rb"^Pages:\s+(\d+)", result.stdout, re.M)
        if found:
            return int(found.group(1))
    with open(pdf_path, "rb") as pdf:
        return len(re.findall(rb"/Type\s*/Page(?!s)", pdf.read()))


def check_print(browser, html_path, work, label, sets, paper, pictures):
    styled = os.path.join(work, "%s-%s.html" % (label, paper))
    # The widest margins the sheet promises to fit in: half an inch.
    inject(html_path, styled, "<style>@page { size: %s landscape; margin: 12.7mm; }</style>\n" % paper, script=False)
    pdf = os.path.join(work, "%s-%s.pdf" % (label, paper))
    if os.path.exists(pdf):
        os.remove(pdf)
    if check(browser.pdf(styled, pdf), "%s: no PDF on %s" % (label, paper)):
        pages = page_count(pdf)
        check(pages == sets, "%s: %d pages printed on %s for %d sets" % (label, pages, paper, sets))
        if pictures and shutil.which("pdftoppm"):
            run(["pdftoppm", "-png", "-r", "70", "-f", "1", "-l", "3", pdf,
                 os.path.join(work, "%s-%s-page" % (label, paper))])


def sheet(cfgtool, config, html, *more):
    result = run([cfgtool, "sheet", config, html, "--force"] + list(more))
    check(result.returncode == 0, "%s: cfgtool sheet failed: %s" % (html, result.stderr.decode()[:400]))


def make_sheets(cfgtool, work):
    """The configurations and their sheets, as (label, page, sets, names)."""
    example = os.path.join(work, "example.cfg")
    run([cfgtool, "example", "--force", example])
    sheets = [("example", os.path.join(work, "example.html"), 3, ["Default", "Media", "Browser"])]
    sheet(cfgtool, example, sheets[-1][1])
    # One set alone: one page.
    sheets.append(("one", os.path.join(work, "one.html"), 1, ["Browser"]))
    sheet(cfgtool, example, sheets[-1][1], "--set", "browser")

    # The large configuration, through the text, as a user would write it.
    large_toml, large = os.path.join(work, "large.toml"), os.path.join(work, "large.cfg")
    names = large_text(large_toml)
    result = run([cfgtool, "import", large_toml, large, "--force"])
    check(result.returncode == 0, "large: import failed: %s" % result.stderr.decode()[:400])
    sheets.append(("large", os.path.join(work, "large.html"), 300, names[:3] + names[-1:]))
    started = time.monotonic()
    sheet(cfgtool, large, sheets[-1][1])
    print("large: cfgtool sheet took %.2f s here (bench/sheet_bench has the figure of an optimised build)" %
          (time.monotonic() - started))

    # Hostile names: text, never markup or script.
    hostile_toml, hostile = os.path.join(work, "hostile.toml"), os.path.join(work, "hostile.cfg")
    hostile_text(hostile_toml)
    result = run([cfgtool, "import", hostile_toml, hostile, "--force"])
    check(result.returncode == 0, "hostile: import failed: %s" % result.stderr.decode()[:400])
    sheets.append(("hostile", os.path.join(work, "hostile.html"), 1 + len(HOSTILE),
                   HOSTILE + ["<img src=x onerror=alert(1)>.exe", "\\<script>alert(1)</script>.exe"]))
    sheet(cfgtool, hostile, sheets[-1][1])
    return sheets


EXAMPLE_WORDS = [
    ("set-0", 1, "Press Shift+H."),
    ("set-0", 2, "SendMessage(Window,32769,2,42)"),
    ("set-0", 37, 'Activate control set "Media".'),
    ("set-0", 10, "Activate control set based on window focus."),
    ("set-0", 5, ""),
    ("set-1", 3, 'Default: Execute "cmd.exe".'),
    ("set-1", 25, "Press Volume Up."),
    ("set-1", 1, 'Defer action to control set "Browser".'),
    ("set-2", 52, 'Default: Activate control set "Default".'),
]


def check_reports(reports):
    example = reports.get("example")
    if example is not None:
        check(example["pages"] == 3, "example: %d pages drawn" % example["pages"])
        check(example["mapped"] > 20, "example: only %d mapped buttons drawn" % example["mapped"])
        for page, button, text in EXAMPLE_WORDS:
            got = " ".join(example["words"][page][str(button)])
            check(got.replace(" ", "") == text.replace(" ", ""),
                  "example %s button %d shows %r, not %r" % (page, button, got, text))
    one = reports.get("one")
    if one is not None:
        check(one["pages"] == 1 and "set-2" in one["words"], "one: not the one set Browser")
    large = reports.get("large")
    if large is not None:
        check(large["pages"] == 300, "large: %d pages drawn" % large["pages"])
        check(large["mapped"] == 300 * 60, "large: %d mapped buttons drawn" % large["mapped"])
    hostile = reports.get("hostile")
    if hostile is not None:
        check(hostile["pages"] == 1 + len(HOSTILE), "hostile: %d pages drawn" % hostile["pages"])
        check(hostile["title"] == "Tobrelfin remote: hostile.cfg", "hostile: the title became %r" % hostile["title"])


def main():
    cfgtool, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)

    # What needs no browser: the pages parse as strict XML, names as text.
    sheets = make_sheets(cfgtool, work)
    for label, html, _, names in sheets:
        check_markup(html, label, names)

    program = chromium_command()
    ci = bool(os.environ.get("CI"))
    skip = None
    if program is None:
        skip = "Chromium is not installed (apt-get install chromium; scripts/setup.sh installs it)"
    else:
        browser = Browser(program, work)
        probe = os.path.join(work, "probe.html")
        with open(probe, "w") as out:
            out.write("<!DOCTYPE html><p id=p>x</p><script>document.getElementById('p').textContent='ran'</script>")
        try:
            if "ran" not in browser.dump_dom(probe):
                skip = "Chromium cannot run here: headless --dump-dom gave nothing"
        except (OSError, subprocess.TimeoutExpired) as error:
            skip = "Chromium cannot run here: %s" % error
    if skip is not None:
        print(("FAIL (under CI Chromium must run): " if ci else "SKIP: ") + skip)
        return 1 if ci or failures else SKIPPED

    # Each page drawn and measured, printed on both papers and pictured, the
    # browsers side by side.
    reports = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        measured = {label: pool.submit(measure, browser, html, work, label) for label, html, _, _ in sheets}
        jobs = []
        for label, html, sets, _ in sheets:
            for paper in ("A4", "letter"):
                jobs.append(pool.submit(check_print, browser, html, work, label, sets, paper, label != "one"))
            jobs.append(pool.submit(browser.screenshot, html, os.path.join(work, label + "-screen.png")))
        for label, future in measured.items():
            reports[label] = future.result()
        for job in jobs:
            job.result()
    check_reports({label: report for label, report in reports.items() if report is not None})

    print("Pictures and PDFs in %s" % work)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("every check held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
