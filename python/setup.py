"""Builds the extension qvxconv._core and the bundled index with CMake.

The package's Python files are copied by setuptools as usual; the compiled
extension and the default index (built from the bundled data by the qvx tool)
come from a CMake build of the whole project, which lives one folder up. So
the package is built from a checkout of the project, as pip does with
`pip install ./python` (pip 21.3 and later build in place).
"""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
PROJECT = HERE.parent
# Built by CMake beside the extension and shipped inside the package.
PACKAGE_DATA = ["us-zipcodes.qvx", "us-zipcodes.qvxgeo", "LICENSE-zipcodes", "CREDITS.md"]


class CMakeBuild(build_ext):
    """Runs CMake for the target qvxconv_python and takes its staged files."""

    def build_extension(self, ext: Extension) -> None:
        if not (PROJECT / "CMakeLists.txt").exists():
            sys.exit(f"qvxconv: the project's CMakeLists.txt is not at {PROJECT}")
        build_dir = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(PROJECT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DQVX_BUILD_TESTS=OFF",
            "-DQVX_BUILD_PYTHON=ON",
            f"-DPython_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        if shutil.which("ccache"):
            configure += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "qvxconv_python",
                        "-j", jobs], check=True)

        staged = build_dir / "python-package" / "qvxconv"
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        target.parent.mkdir(parents=True, exist_ok=True)
        extension = next(staged.glob("_core*.so"))
        shutil.copyfile(extension, target)
        for name in PACKAGE_DATA:
            shutil.copyfile(staged / name, target.parent / name)


setup(
    ext_modules=[Extension("qvxconv._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
