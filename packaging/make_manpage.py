#!/usr/bin/python3
"""make_manpage.py VESK DATE OUT: writes the manual page vesk(1) to OUT from what the program VESK
prints for --help and --version, so the page never drifts from the program. DATE (YYYY-MM-DD, the
release's date) goes in the page's footer, which keeps the page the same from build to build.

--help prints a first line that says what Vesk is, then, after a line "Usage:", each way to start
it: "  vesk OPTION [SYNOPSIS]" indented by two spaces, and its summary on the lines under it,
indented further. Each becomes an entry of OPTIONS (the summary's lines joined again); any other
line goes to DESCRIPTION as it stands. Uses nothing but Python's standard library.
"""

import os
import re
import subprocess
import sys
import tempfile
from datetime import datetime

# "  vesk --clean TEXT|- [--language L]", then its summary on lines indented further.
MODE_LINE = re.compile(r"^ {1,4}vesk(?: (?P<left>\S(?:.*\S)?))?\s*$")
SUMMARY_LINE = re.compile(r"^ {5,}(?P<text>\S.*?)\s*$")
VERSION_LINE = re.compile(r"^Vesk (?P<version>\S+)$")


class HelpError(Exception):
    pass


def run_vesk(vesk, argument):
    # Vesk reads its settings, dictionary and history when it starts: a private home keeps the
    # build from reading or changing those of whoever builds.
    with tempfile.TemporaryDirectory(prefix="vesk-manpage-") as home:
        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith(("XDG_", "DISPLAY", "WAYLAND_"))}
        environment.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_DATA_HOME=os.path.join(home, "data"),
                           XDG_CACHE_HOME=os.path.join(home, "cache"), LANGUAGE="C",
                           LC_ALL="C.UTF-8")
        # In a sanitizer build, leaks are for the tests to find, not a reason to have no page.
        environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        result = subprocess.run([vesk, argument], env=environment, capture_output=True,
                                encoding="utf-8", timeout=60)
    if result.returncode != 0:
        raise HelpError(f"{vesk} {argument} exited with {result.returncode}: {result.stderr}")
    return result.stdout


def roff(text):
    """Text as roff shows it literally: backslashes and minus signs escaped, no line taken for a
    request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def option_heading(left):
    """The option in bold and its synopsis in italics, as man pages set them."""
    option, _, synopsis = left.partition(" ")
    heading = f"\\fB{roff(option)}\\fR"
    return heading + (f" \\fI{roff(synopsis)}\\fR" if synopsis else "")


def parse_help(text):
    lines = text.rstrip("\n").split("\n")
    if not lines or not lines[0].strip():
        raise HelpError("--help printed nothing")
    tagline = lines[0].strip()
    rows, description = [], []
    for line in lines[1:]:
        mode, summary = MODE_LINE.match(line), SUMMARY_LINE.match(line)
        if mode:
            rows.append([mode.group("left") or "", []])
        elif summary and rows:
            rows[-1][1].append(summary.group("text"))
        elif line.strip() and line.strip() != "Usage:":
            description.append(line.strip())
    if not rows:
        raise HelpError("--help lists no way to start vesk (no \"vesk ...\" line after \"Usage:\")")
    for left, summary in rows:
        if not summary:
            raise HelpError(f"--help says nothing under \"vesk {left}\"")
    return tagline, [(left, " ".join(summary)) for left, summary in rows], description


def manpage(help_text, version_text, date):
    tagline, rows, description = parse_help(help_text)
    version = VERSION_LINE.match(version_text.strip())
    if not version:
        raise HelpError(f"--version printed {version_text.strip()!r}, not \"Vesk X.Y.Z\"")
    day = datetime.strptime(date, "%Y-%m-%d")
    # The NAME line is what apropos and whatis read: "vesk \- what it is".
    what = tagline.split(":", 1)[1].strip() if tagline.startswith("Vesk:") else tagline
    page = [
        f'.TH VESK 1 "{day:%B %Y}" "Vesk {version.group("version")}" "User Commands"',
        ".SH NAME",
        f"vesk \\- {roff(what.rstrip('.'))}",
        ".SH SYNOPSIS",
    ]
    for left, _ in rows:
        page += [".B vesk", option_heading(left) if left else "", ".br"]
    page[-1:] = [".SH DESCRIPTION", roff(tagline)]
    # The row without an option is the app itself: it belongs to the description.
    for left, summary in rows:
        if not left:
            page += [".PP", "With no option: " + roff(summary)]
    for line in description:
        page += [".PP", roff(line)]
    page.append(".SH OPTIONS")
    for left, summary in rows:
        if left:
            page += [".TP", option_heading(left), roff(summary)]
    page += [".SH SEE ALSO", "README.md in Vesk's documentation folder (/usr/share/doc/vesk where "
             "Vesk is installed from its package) tells how to dictate, bind a key, and where "
             "Vesk keeps its files."]
    return "\n".join(line for line in page if line != "") + "\n"


def main(arguments):
    if len(arguments) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    vesk, date, out = arguments
    try:
        page = manpage(run_vesk(vesk, "--help"), run_vesk(vesk, "--version"), date)
    except (HelpError, OSError, ValueError, subprocess.SubprocessError) as error:
        print(f"make_manpage: {error}", file=sys.stderr)
        return 1
    with open(out, "w", encoding="utf-8") as file:
        file.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
