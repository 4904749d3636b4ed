#!/usr/bin/env python3
"""Checks platform/vcl/EmbedResources.cmake: the source it writes when the build is configured
holds each file's bytes under its resource name and type, and a changed file is embedded again
by the next build (which configures anew), while a configure that changes nothing leaves the
source untouched (so nothing compiles again)."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(embed NONE)
include({script})
add_library(holder INTERFACE)
add_custom_target(nothing)
korvan_embed_resources(TARGET holder FUNCTION RegisterTestResources
  FILES ${{CMAKE_CURRENT_SOURCE_DIR}}/HandCursor.png ${{CMAKE_CURRENT_SOURCE_DIR}}/Form.dfm)
"""


class EmbedResources(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.src = os.path.join(self.dir, "src")
        self.build = os.path.join(self.dir, "build")
        os.makedirs(self.src)
        script = os.path.join(ROOT, "platform", "vcl", "EmbedResources.cmake")
        with open(os.path.join(self.src, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT.format(script=script))
        self.write("HandCursor.png", b"\x01\x02")
        self.write("Form.dfm", b"object MainForm: TMainForm\nend\n")
        self.generated = os.path.join(self.build, "RegisterTestResources.cpp")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, data):
        with open(os.path.join(self.src, name), "wb") as f:
            f.write(data)

    def run_cmake(self, *args):
        run = subprocess.run(["cmake", *args], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)

    def text(self):
        with open(self.generated) as f:
            return f.read()

    def test_written_at_configure_and_again_when_a_file_changes(self):
        self.run_cmake("-S", self.src, "-B", self.build)
        text = self.text()
        self.assertIn('RegisterResource("HANDCURSOR", "CURSOR", kRes0, 2);', text)
        self.assertIn("{0x01,0x02,0}", text)
        self.assertIn('RegisterResource("TMAINFORM", "RCDATA", kRes1, 31);', text)
        # Nothing changed: the source keeps its time, so nothing compiles again.
        before = os.stat(self.generated).st_mtime_ns
        self.run_cmake("-S", self.src, "-B", self.build)
        self.assertEqual(os.stat(self.generated).st_mtime_ns, before)
        # A changed picture: the next build configures anew and embeds its new bytes.
        self.write("HandCursor.png", b"\x01\x02\x03")
        self.run_cmake("--build", self.build, "--target", "nothing")
        text = self.text()
        self.assertIn('RegisterResource("HANDCURSOR", "CURSOR", kRes0, 3);', text)
        self.assertIn("{0x01,0x02,0x03,0}", text)


if __name__ == "__main__":
    unittest.main()
