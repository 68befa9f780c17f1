"""The Debian package of this build, made with CPack as scripts/package makes it: it holds the
manual page, the copyright file, the changelog and the metainfo, and lintian finds no error or
warning in it."""

import glob
import os
import subprocess
import tempfile
import unittest

BUILD = os.environ["VESK_BUILD_DIR"]
VERSION = os.environ["VESK_VERSION"]

CONTENTS = {
    "./usr/bin/vesk",
    "./usr/share/applications/org.vesk.Vesk.desktop",
    "./usr/share/doc/vesk/README.md",
    "./usr/share/doc/vesk/changelog.gz",
    "./usr/share/doc/vesk/copyright",
    "./usr/share/icons/hicolor/scalable/apps/org.vesk.Vesk.svg",
    "./usr/share/man/man1/vesk.1.gz",
    "./usr/share/metainfo/org.vesk.Vesk.metainfo.xml",
}


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="vesk-package-test-")
        # The build is already made: CPack only installs it into the package (and strips vesk).
        made = run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                   "-B", cls.folder.name, cwd=cls.folder.name)
        if made.returncode != 0:
            raise AssertionError(f"cpack failed: {made.stdout}{made.stderr}")
        [cls.deb] = glob.glob(os.path.join(cls.folder.name, "vesk_*.deb"))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_holds_the_release_files_under_the_projects_version(self):
        listing = run("dpkg-deb", "--contents", self.deb).stdout.splitlines()
        files = {line.split()[-1] for line in listing if not line.startswith("d")}
        self.assertEqual(files, CONTENTS)
        fields = {field: run("dpkg-deb", "-f", self.deb, field).stdout.strip()
                  for field in ("Version", "Maintainer")}
        self.assertEqual(fields, {"Version": VERSION,
                                  "Maintainer": "Vesk developers <developers@vesk.org>"})

    def test_lintian_reports_no_error_or_warning(self):
        checked = run("lintian", "--fail-on", "error,warning", self.deb)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


if __name__ == "__main__":
    unittest.main()
