"""The software-centre metadata passes AppStream's check, agrees with the desktop entry, and its
release notes make a Debian changelog that Debian's tools read."""

import configparser
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

SOURCE = os.environ["VESK_SOURCE_DIR"]
METAINFO = os.path.join(SOURCE, "share", "metainfo", "org.vesk.Vesk.metainfo.xml")
DESKTOP = os.path.join(SOURCE, "share", "applications", "org.vesk.Vesk.desktop")
sys.path.insert(0, os.path.join(SOURCE, "packaging"))
import release_notes  # noqa: E402


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


class MetainfoTest(unittest.TestCase):
    def test_appstream_and_desktop_file_validators_report_nothing(self):
        result = run("appstreamcli", "validate", "--no-net", "--explain", METAINFO)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Warnings and infos pass appstreamcli; they must not be there either.
        flagged = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:")]
        self.assertEqual(flagged, [], result.stdout)
        result = run("desktop-file-validate", DESKTOP)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, ""), result.stderr)

    def test_agrees_with_the_desktop_entry(self):
        root = ElementTree.parse(METAINFO).getroot()
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(DESKTOP, encoding="utf-8")
        desktop = entry["Desktop Entry"]
        identifier = root.findtext("id")
        self.assertEqual(identifier, "org.vesk.Vesk")
        self.assertEqual(root.findtext("launchable[@type='desktop-id']"),
                         os.path.basename(DESKTOP))
        self.assertEqual(desktop["Icon"], identifier)
        self.assertEqual(root.findtext("name"), desktop["Name"])
        self.assertEqual(root.findtext("summary"), desktop["Comment"])
        self.assertEqual(root.findtext("provides/binary"), desktop["Exec"].split()[0])
        for image in root.iter("image"):
            self.assertRegex(image.text, r"^https://vesk\.org/screenshots/[a-z-]+\.png$")

    def test_screenshots_are_ones_scripts_screenshots_draws(self):
        # vesk-screenshots names its pictures NAME-THEME-LANGUAGE.png.
        folder = os.path.join(SOURCE, "tools", "screenshots")
        drawn = ""
        for name in os.listdir(folder):
            if name.endswith(".cpp"):
                with open(os.path.join(folder, name), encoding="utf-8") as file:
                    drawn += file.read()
        root = ElementTree.parse(METAINFO).getroot()
        images = [image.text.rsplit("/", 1)[1] for image in root.iter("image")]
        self.assertGreaterEqual(len(images), 2)
        for image in images:
            name, theme, language = image[:-len(".png")].rsplit("-", 2)
            self.assertIn((theme, language), {("light", "en"), ("dark", "en")})
            self.assertIn(f'"{name}"', drawn, image)

    def test_configuring_stops_for_a_version_without_release_notes(self):
        script = os.path.join(SOURCE, "cmake", "VeskRelease.cmake")
        for version, works in ((os.environ["VESK_VERSION"], True), ("9.9.9", False),
                               (os.environ["VESK_VERSION"].replace(".", "x"), False)):
            with self.subTest(version=version):
                result = run("cmake", f"-DPROJECT_VERSION={version}",
                             f"-DPROJECT_SOURCE_DIR={SOURCE}", "-P", script)
                self.assertEqual(result.returncode == 0, works, result.stderr)
                if not works:
                    self.assertIn(f"Version {version} (project() in CMakeLists.txt) has no "
                                  "release notes", " ".join(result.stderr.split()))


class ReleaseNotesTest(unittest.TestCase):
    METAINFO = """<component><releases>
      <release version="1.1.0" date="2027-02-01"><description>
        <p>Faster <em>Whisper</em>
           start.</p>
        <ul><li>One</li><li>Two, with a long line that Debian's changelog must wrap before the
          eightieth column so its tools read it</li></ul>
        <p>Thanks.</p>
      </description></release>
      <release version="1.0.0" date="2027-01-01"><description><p>First.</p></description></release>
    </releases></component>"""

    def write(self, text):
        file = tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False)
        self.addCleanup(os.remove, file.name)
        with file:
            file.write(text)
        return file.name

    def test_feed_notes_and_debian_changelog(self):
        releases = release_notes.read_releases(self.write(self.METAINFO))
        self.assertEqual(release_notes.feed_notes(releases[0]),
                         "Faster Whisper start.\n\n• One\n• Two, with a long line that Debian's "
                         "changelog must wrap before the eightieth column so its tools read it"
                         "\n\nThanks.")
        changelog = self.write(release_notes.debian_changelog(releases))
        with open(changelog, encoding="utf-8") as file:
            lines = file.read().splitlines()
        self.assertLessEqual(max(map(len, lines)), 80)
        parsed = run("dpkg-parsechangelog", "-l", changelog, "--all", "--format", "rfc822")
        self.assertEqual(parsed.stderr, "")
        versions = [line for line in parsed.stdout.splitlines() if line.startswith("Version:")]
        self.assertEqual(versions, ["Version: 1.1.0", "Version: 1.0.0"])
        date = run("dpkg-parsechangelog", "-l", changelog, "-S", "Date").stdout.strip()
        self.assertEqual(date, "Mon, 01 Feb 2027 00:00:00 +0000")

    def test_refuses_releases_it_cannot_use(self):
        for bad in ("<component><releases><release version='1.0'><description><p>x</p>"
                    "</description></release></releases></component>",  # no date
                    "<component><releases><release version='1.0' date='2027-01-01'/>"
                    "</releases></component>",  # no notes
                    "<component><releases>"
                    "<release version='1.0' date='2027-01-01'><description><p>a</p></description>"
                    "</release><release version='1.1' date='2027-02-01'><description><p>b</p>"
                    "</description></release></releases></component>",  # oldest first
                    "<component><releases>"):  # not XML
            with self.subTest(bad=bad), self.assertRaises(release_notes.NotesError):
                release_notes.read_releases(self.write(bad))


if __name__ == "__main__":
    unittest.main()
