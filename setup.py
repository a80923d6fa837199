"""The native half of the Python package, gauss._gauss, built by CMake as the target
gauss_python of this tree (pyproject.toml holds the rest of the package's metadata). The
version is the CMake project's. Build files go to build-pip/, never to the source tree."""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = "build-pip"


def project_version():
    with open(os.path.join(HERE, "CMakeLists.txt")) as f:
        found = re.search(r"project\(gauss VERSION ([0-9.]+)", f.read())
    if not found:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


class CMakeBuild(build_ext):
    """Configures the tree for the Python module alone and copies the module it builds."""

    def build_extension(self, ext):
        cmake = shutil.which("cmake")
        if cmake is None:
            raise RuntimeError("building gauss needs CMake 3.20 or later on PATH")
        tree = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        configure = [cmake, "-S", HERE, "-B", tree, "-DCMAKE_BUILD_TYPE=Release",
                     "-DBUILD_TESTING=OFF", "-DGAUSS_BENCH=OFF", "-DGAUSS_PYTHON=ON",
                     f"-DPython3_EXECUTABLE={sys.executable}"]
        try:
            import pybind11  # the one the build requirements installed, where isolated
            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # CMake looks for the system's
        subprocess.run(configure, check=True)
        subprocess.run([cmake, "--build", tree, "--target", "gauss_python", "--parallel",
                        str(os.cpu_count() or 1)], check=True)
        built = os.path.join(tree, "python", "gauss", os.path.basename(self.get_ext_filename(
            ext.name.split(".")[-1])))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built, target)


os.makedirs(os.path.join(HERE, BUILD), exist_ok=True)
setup(
    version=project_version(),
    ext_modules=[Extension("gauss._gauss", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BUILD}, "egg_info": {"egg_base": BUILD}},
)
