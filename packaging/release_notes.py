#!/usr/bin/python3
"""Vesk's release notes, read from the <releases> of its AppStream metainfo: the one place they are
written. scripts/release takes a release's notes from here for the update feed, and the build makes
the Debian changelog of the package from all of them.

  release_notes.py changelog METAINFO OUT   writes the Debian changelog (not compressed) to OUT
  release_notes.py notes METAINFO VERSION   prints the notes of VERSION as the feed carries them

Uses nothing but Python's standard library.
"""

import email.utils
import re
import sys
import textwrap
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass
from datetime import datetime, timezone

MAINTAINER = "Vesk developers <developers@vesk.org>"
PACKAGE = "vesk"
# Debian's tools read at most 80 columns of a changelog line.
CHANGELOG_WIDTH = 80
VERSION_PATTERN = re.compile(r"^[0-9][0-9A-Za-z.+~]*$")
DATE_PATTERN = re.compile(r"^[0-9]{4}-[0-9]{2}-[0-9]{2}$")


class NotesError(Exception):
    """The metainfo cannot be read, or a release in it is not well formed."""


@dataclass
class Release:
    version: str
    date: str  # YYYY-MM-DD
    # The description's paragraphs and list items in order, each one line of plain text, with
    # whether it was a list item.
    blocks: list


def _plain(element):
    # Inline markup (<em>, <code>) keeps its text; the XML's line breaks and indentation go.
    return " ".join("".join(element.itertext()).split())


def _blocks(description):
    blocks = []
    if description is None:
        return blocks
    for child in description:
        if child.tag == "p":
            blocks.append((_plain(child), False))
        elif child.tag in ("ul", "ol"):
            blocks.extend((_plain(item), True) for item in child if item.tag == "li")
    return [(text, item) for text, item in blocks if text]


def read_releases(metainfo_path):
    """The releases of the metainfo, newest first as the file must list them."""
    try:
        root = ElementTree.parse(metainfo_path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        raise NotesError(f"cannot read {metainfo_path}: {error}") from error
    releases = []
    for element in root.findall("./releases/release"):
        version = element.get("version", "")
        date = element.get("date", "")
        if not VERSION_PATTERN.match(version):
            raise NotesError(f"{metainfo_path}: a release has no usable version ({version!r})")
        if not DATE_PATTERN.match(date):
            raise NotesError(f"{metainfo_path}: release {version} has no date as YYYY-MM-DD")
        blocks = _blocks(element.find("description"))
        if not blocks:
            raise NotesError(f"{metainfo_path}: release {version} has no description")
        releases.append(Release(version, date, blocks))
    dates = [release.date for release in releases]
    if dates != sorted(dates, reverse=True):
        raise NotesError(f"{metainfo_path}: the releases must be listed newest first")
    return releases


def find_release(releases, version):
    return next((release for release in releases if release.version == version), None)


def feed_notes(release):
    """Paragraphs apart by an empty line, list items on lines of their own after a bullet."""
    text = ""
    previous_item = None
    for block, item in release.blocks:
        if previous_item is not None:
            text += "\n" if (item and previous_item) else "\n\n"
        text += ("• " if item else "") + block
        previous_item = item
    return text


def debian_changelog(releases):
    entries = []
    for release in releases:
        lines = [f"{PACKAGE} ({release.version}) unstable; urgency=medium", ""]
        for block, _ in release.blocks:
            lines += textwrap.wrap(block, CHANGELOG_WIDTH, initial_indent="  * ",
                                   subsequent_indent="    ", break_on_hyphens=False)
        day = datetime.strptime(release.date, "%Y-%m-%d").replace(tzinfo=timezone.utc)
        lines += ["", f" -- {MAINTAINER}  {email.utils.format_datetime(day)}"]
        entries.append("\n".join(lines) + "\n")
    return "\n".join(entries)


def main(arguments):
    if len(arguments) != 3 or arguments[0] not in ("changelog", "notes"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    command, metainfo, target = arguments
    try:
        releases = read_releases(metainfo)
    except NotesError as error:
        print(f"release_notes: {error}", file=sys.stderr)
        return 1
    if command == "changelog":
        if not releases:
            print(f"release_notes: {metainfo} lists no release", file=sys.stderr)
            return 1
        with open(target, "w", encoding="utf-8") as out:
            out.write(debian_changelog(releases))
        return 0
    release = find_release(releases, target)
    if release is None:
        print(f"release_notes: {metainfo} has no release {target}", file=sys.stderr)
        return 1
    print(feed_notes(release))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
