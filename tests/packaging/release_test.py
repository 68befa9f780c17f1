"""scripts/release with a throwaway key and a tiny package: the feed has Vesk's shape, describes
the package it copied, verifies with the public key, and keeps the releases it held before."""

import hashlib
import json
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["VESK_SOURCE_DIR"]
RELEASE = os.path.join(SOURCE, "scripts", "release")
METAINFO = os.path.join(SOURCE, "share", "metainfo", "org.vesk.Vesk.metainfo.xml")
sys.path.insert(0, os.path.join(SOURCE, "packaging"))
import release_notes  # noqa: E402
BASE_URL = "https://vesk.org/releases"


def run(*command, check=True):
    result = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if check and result.returncode != 0:
        raise AssertionError(f"{command} failed: {result.stdout}{result.stderr}")
    return result


def make_package(folder, version, text=""):
    """A package of vesk with one file in it, as little as dpkg-deb takes; `text` makes a
    rebuild of the same version differ."""
    tree = tempfile.mkdtemp(dir=folder)
    os.makedirs(os.path.join(tree, "DEBIAN"))
    os.makedirs(os.path.join(tree, "usr", "share", "doc", "vesk"))
    with open(os.path.join(tree, "usr", "share", "doc", "vesk", "README"), "w") as file:
        file.write(f"Vesk {version}{text}\n")
    with open(os.path.join(tree, "DEBIAN", "control"), "w") as file:
        file.write(f"Package: vesk\nVersion: {version}\nArchitecture: amd64\n"
                   "Maintainer: Vesk developers <developers@vesk.org>\n"
                   "Description: test package\n")
    deb = tree + ".deb"
    run("dpkg-deb", "--root-owner-group", "--build", tree, deb)
    return deb


class ReleaseTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vesk-release-test-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder])
        self.secret = os.path.join(self.folder, "release.key")
        self.public = os.path.join(self.folder, "release.pub")
        run("minisign", "-G", "-W", "-s", self.secret, "-p", self.public)
        self.out = os.path.join(self.folder, "out")
        self.feed = os.path.join(self.out, "feed.json")

    def release(self, deb, *extra, check=True):
        return run(RELEASE, "--key", self.secret, "--url", BASE_URL + "/", "--deb", deb,
                   "--out", self.out, *extra, check=check)

    def read_feed(self):
        with open(self.feed, encoding="utf-8") as file:
            return json.load(file)

    def test_feed_describes_the_package_is_signed_and_keeps_earlier_releases(self):
        self.release(make_package(self.folder, "9.9.9"), "--notes", "Test build.")
        feed = self.read_feed()
        self.assertEqual(list(feed), ["releases"])
        [entry] = feed["releases"]
        self.assertEqual(sorted(entry), ["date", "deb", "notes", "version"])
        self.assertEqual(sorted(entry["deb"]), ["sha256", "size", "url"])
        self.assertEqual((entry["version"], entry["notes"]), ("9.9.9", "Test build."))
        self.assertRegex(entry["date"], r"^\d{4}-\d{2}-\d{2}$")
        copied = os.path.join(self.out, "vesk_9.9.9_amd64.deb")
        with open(copied, "rb") as file:
            data = file.read()
        self.assertEqual(entry["deb"], {"url": f"{BASE_URL}/vesk_9.9.9_amd64.deb",
                                        "size": len(data),
                                        "sha256": hashlib.sha256(data).hexdigest()})
        run("minisign", "-V", "-p", self.public, "-m", self.feed)

        # A newer release goes first; one released again replaces its entry. Notes are taken
        # as they stand, never run.
        self.release(make_package(self.folder, "9.9.10"), "--notes", "Newer.")
        marker = os.path.join(self.folder, "ran")
        rebuilt = f"Rebuilt; $(touch {marker}) `touch {marker}` \"quoted\"\n"
        self.release(make_package(self.folder, "9.9.9", " rebuilt"), "--notes", rebuilt)
        releases = self.read_feed()["releases"]
        self.assertEqual([(r["version"], r["notes"]) for r in releases],
                         [("9.9.10", "Newer."), ("9.9.9", rebuilt)])
        self.assertNotEqual(releases[1]["deb"]["sha256"], entry["deb"]["sha256"])
        self.assertFalse(os.path.exists(marker))
        run("minisign", "-V", "-p", self.public, "-m", self.feed)

    def test_notes_and_date_come_from_the_release_notes(self):
        version = os.environ["VESK_VERSION"]
        self.release(make_package(self.folder, version))
        [entry] = self.read_feed()["releases"]
        notes = release_notes.find_release(release_notes.read_releases(METAINFO), version)
        self.assertEqual((entry["notes"], entry["date"]),
                         (release_notes.feed_notes(notes), notes.date))

    def test_refuses_and_leaves_the_feed_as_it_was(self):
        deb = make_package(self.folder, "9.9.9")
        self.release(deb, "--notes", "Good.")
        with open(self.feed, "rb") as file:
            before = file.read()
        cases = [
            ("plain http", ["--url", "http://vesk.org/releases"]),
            ("no notes for the version", []),
            ("a key that is not there", ["--key", os.path.join(self.folder, "none.key")]),
            ("a file that is no package", ["--deb", self.public, "--notes", "x"]),
            ("a key that does not sign", ["--notes", "x", "--key", self.public]),
        ]
        for name, extra in cases:
            with self.subTest(name):
                result = run(RELEASE, "--key", self.secret, "--url", BASE_URL, "--deb", deb,
                             "--out", self.out, *extra, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("scripts/release: ", result.stderr)
                with open(self.feed, "rb") as file:
                    self.assertEqual(file.read(), before)

        with open(self.feed, "w") as file:
            file.write('{"releases": [')
        result = self.release(deb, "--notes", "x", check=False)
        self.assertEqual(result.returncode, 1)
        with open(self.feed) as file:
            self.assertEqual(file.read(), '{"releases": [')

    def test_loopback_http_is_accepted_for_tests(self):
        run(RELEASE, "--key", self.secret, "--url", "http://127.0.0.1:8123/r", "--notes", "x",
            "--deb", make_package(self.folder, "9.9.9"), "--out", self.out)
        self.assertEqual(self.read_feed()["releases"][0]["deb"]["url"],
                         "http://127.0.0.1:8123/r/vesk_9.9.9_amd64.deb")


if __name__ == "__main__":
    unittest.main()
