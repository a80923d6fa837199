"""setuptools' build backend, asking for CMake from the package index only where the machine
has no CMake of its own that is recent enough: a build without isolation then needs nothing
that is not installed, and one with isolation gets a CMake where there is none."""

import re
import shutil
import subprocess

from setuptools import build_meta as _setuptools
from setuptools.build_meta import *  # noqa: F401,F403 - every hook not redefined below

CMAKE = (3, 20)


def _cmake_found():
    cmake = shutil.which("cmake")
    if cmake is None:
        return False
    try:
        text = subprocess.run([cmake, "--version"], capture_output=True, text=True,
                              timeout=60).stdout
    except (OSError, subprocess.SubprocessError):
        return False
    found = re.search(r"version (\d+)\.(\d+)", text)
    return bool(found) and tuple(map(int, found.groups())) >= CMAKE


def _with_cmake(requires):
    return requires if _cmake_found() else requires + ["cmake>=%d.%d" % CMAKE]


def get_requires_for_build_wheel(config_settings=None):
    return _with_cmake(_setuptools.get_requires_for_build_wheel(config_settings))


def get_requires_for_build_editable(config_settings=None):
    return _with_cmake(_setuptools.get_requires_for_build_editable(config_settings))
