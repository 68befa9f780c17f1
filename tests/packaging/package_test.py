"""The Debian package of this build, made with CPack as scripts/package makes it: it holds the
manual page, the copyright file, the changelog and the metainfo, and lintian finds no error or
warning in it."""

import functools
import glob
import http.server
import os
import subprocess
import tempfile
import threading
import unittest

BUILD = os.environ["VESK_BUILD_DIR"]
VERSION = os.environ["VESK_VERSION"]
SOURCE = os.environ["VESK_SOURCE_DIR"]
VESK = os.environ["VESK_EXECUTABLE"]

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

    def test_a_newer_release_of_it_is_found_downloaded_and_verified(self):
        """The whole way of a release: this package as version 9.9.9, released with
        scripts/release and a throwaway key, served on this machine, found by vesk."""
        work = tempfile.TemporaryDirectory(prefix="vesk-release-flow-")
        self.addCleanup(work.cleanup)
        tree = os.path.join(work.name, "tree")
        run("dpkg-deb", "--raw-extract", self.deb, tree).check_returncode()
        control = os.path.join(tree, "DEBIAN", "control")
        with open(control, encoding="utf-8") as file:
            fields = file.read().replace(f"Version: {VERSION}\n", "Version: 9.9.9\n")
        with open(control, "w", encoding="utf-8") as file:
            file.write(fields)
        newer = os.path.join(work.name, "vesk_9.9.9_amd64.deb")
        run("dpkg-deb", "--root-owner-group", "--build", tree, newer).check_returncode()

        secret, public = (os.path.join(work.name, name) for name in ("test.key", "test.pub"))
        run("minisign", "-G", "-W", "-s", secret, "-p", public,
            stdin=subprocess.DEVNULL).check_returncode()
        site = os.path.join(work.name, "site")
        handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
        handler.log_message = lambda *args: None
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.addCleanup(server.server_close)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        base = f"http://127.0.0.1:{server.server_address[1]}"
        released = run(os.path.join(SOURCE, "scripts", "release"), "--key", secret, "--url",
                       base, "--deb", newer, "--out", site, "--notes", "A newer Vesk.",
                       stdin=subprocess.DEVNULL)
        self.assertEqual(released.returncode, 0, released.stdout + released.stderr)

        with open(public, encoding="utf-8") as file:
            key = file.read().splitlines()[1]
        home = os.path.join(work.name, "home")
        environment = dict(os.environ, VESK_UPDATE_FEED=base + "/feed.json",
                           VESK_UPDATE_PUBLIC_KEY=key,
                           XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_CACHE_HOME=os.path.join(home, "cache"),
                           XDG_DATA_HOME=os.path.join(home, "data"))
        check = run(VESK, "--check-update", env=environment)
        self.assertEqual((check.returncode, check.stdout),
                         (0, "Vesk 9.9.9 is ready to install.\n"), check.stderr)
        update = run(VESK, "--update", "--download-only", env=environment)
        self.assertEqual(update.returncode, 0, update.stderr)
        path = update.stdout.splitlines()[-1]
        self.assertEqual(path, os.path.join(home, "cache", "Vesk", "updates", "vesk_9.9.9.deb"))
        with open(path, "rb") as got, open(newer, "rb") as made:
            self.assertEqual(got.read(), made.read())


if __name__ == "__main__":
    unittest.main()
