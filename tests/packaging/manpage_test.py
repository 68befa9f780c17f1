"""The manual page the build writes from vesk --help and --version: every way to start vesk is in
it, man reads it without a warning, and it is compressed the way Debian wants."""

import gzip
import os
import re
import subprocess
import sys
import unittest

SOURCE = os.environ["VESK_SOURCE_DIR"]
PAGE = os.path.join(os.environ["VESK_BUILD_DIR"], "packaging", "vesk.1.gz")
VESK = os.environ["VESK_EXECUTABLE"]
sys.path.insert(0, os.path.join(SOURCE, "packaging"))
import make_manpage  # noqa: E402


def man(*arguments):
    return subprocess.run(["man", "-E", "UTF-8", *arguments], capture_output=True,
                          env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))


class BuiltPageTest(unittest.TestCase):
    def test_lists_every_mode_of_help_and_the_version(self):
        help_text = make_manpage.run_vesk(VESK, "--help")
        self.assertEqual(make_manpage.run_vesk(VESK, "--version"),
                         f"Vesk {os.environ['VESK_VERSION']}\n")
        options = [left.split()[0] for left, _ in make_manpage.parse_help(help_text)[1] if left]
        self.assertIn("--version", options)
        self.assertIn("--clean", options)

        with gzip.open(PAGE, "rt", encoding="utf-8") as file:
            source = file.read()
        self.assertIn(f'"Vesk {os.environ["VESK_VERSION"]}"', source.splitlines()[0])
        # As lintian reads a page: troff's warnings on, its output thrown away.
        checked = man("--warnings", "-l", "-Tutf8", "-Z", PAGE)
        self.assertEqual((checked.returncode, checked.stderr.decode()), (0, ""))
        text = man("-l", PAGE).stdout.decode()
        # troff may set "-" as U+2010 or U+2212 in UTF-8: compare with plain hyphens.
        text = re.sub("[\u2010\u2212]", "-", text)
        described = text[text.index("OPTIONS"):]
        for option in options:
            self.assertRegex(described, rf"(?m)^ +{re.escape(option)}\b")

    def test_compressed_with_no_name_or_time_and_best_compression(self):
        with open(PAGE, "rb") as file:
            header = file.read(10)
        self.assertEqual(header[:3], b"\x1f\x8b\x08")
        self.assertEqual(header[3] & 0x08, 0)  # no file name
        self.assertEqual(header[4:8], b"\0\0\0\0")  # no time
        self.assertEqual(header[8], 2)  # gzip -9


class HelpTextTest(unittest.TestCase):
    HELP = (
        "Vesk: hold a key, speak, let go; the text appears at the caret.\n\n"
        "Usage:\n"
        "  vesk\n"
        "      start the app (vesk --verbose: more)\n"
        "  vesk --clean TEXT|- [--lang L]\n"
        "      print TEXT as Vesk would\n"
        "      insert it\n"
        "  vesk --path\n"
        "      .hidden files and C:\\ paths\n"
        "A line of its own.\n")

    def test_rows_become_options_and_text_is_escaped(self):
        page = make_manpage.manpage(self.HELP, "Vesk 1.2.3\n", "2027-03-04")
        self.assertIn('.TH VESK 1 "March 2027" "Vesk 1.2.3" "User Commands"', page)
        self.assertIn("vesk \\- hold a key, speak, let go; the text appears at the caret\n", page)
        self.assertIn(".TP\n\\fB\\-\\-clean\\fR \\fITEXT|\\- [\\-\\-lang L]\\fR\n"
                      "print TEXT as Vesk would insert it\n", page)
        self.assertIn("\n\\&.hidden files and C:\\e paths\n", page)
        self.assertIn("With no option: start the app (vesk \\-\\-verbose: more)", page)
        self.assertIn(".PP\nA line of its own.\n", page)

    def test_refuses_help_it_cannot_read(self):
        for help_text, version in (("", "Vesk 1.0\n"), ("Vesk: x\nno usage here\n", "Vesk 1.0\n"),
                                   ("Vesk: x\nUsage:\n  vesk --quiet\n", "Vesk 1.0\n"),
                                   (self.HELP, "1.0\n")):
            with self.subTest(help=help_text, version=version):
                with self.assertRaises(make_manpage.HelpError):
                    make_manpage.manpage(help_text, version, "2027-01-01")


if __name__ == "__main__":
    unittest.main()
