"""Builds the Python package pronix with the project's own CMake build:
scikit-build configures this tree with the module on, builds it, and takes
the files that the module's install rules put under python/ (see
python/CMakeLists.txt), so that the list of files is CMake's alone."""

import pathlib
import subprocess

from skbuild import setup

ROOT = pathlib.Path(__file__).resolve().parent


def changelog_version():
    """The version that CHANGELOG.md states, as the build reads it."""
    return subprocess.run(
        ["cmake", f"-DCHANGELOG={ROOT / 'CHANGELOG.md'}", "-P", ROOT / "cmake" / "ChangelogVersion.cmake"],
        check=True,
        capture_output=True,
        text=True,
    ).stdout


setup(
    version=changelog_version(),
    packages=["pronix"],
    package_dir={"": "python"},
    cmake_install_dir="python",
    cmake_languages=("CXX",),
    cmake_args=[
        "-G",
        "Ninja",
        "-DPRONIX_PYTHON=ON",
        "-DPRONIX_PYTHON_INSTALL_DIR=.",
        # The wheel's dist-info is setuptools' own.
        "-DPRONIX_PYTHON_DIST_INFO=OFF",
        # Only the module: no tests, no install rules of the command and
        # the C++ libraries, no static command.
        "-DPRONIX_TESTS=OFF",
        "-DPRONIX_INSTALL=OFF",
        "-DPRONIX_STATIC=OFF",
    ],
)
