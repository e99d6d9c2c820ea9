"""What the tests of the module pronix compare it with, named by the
environment: PRONIX_CXX_WORDS, the program seeded_words built from
tests/libcxx/seeded_words.cpp against the same C++ library, PRONIX_COMMAND, the pronix
command of the same build, and PRONIX_PACKAGE_DIR, the folder that the
package under test is imported from."""

import os
import subprocess

import pytest


def _program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail(f"{variable} does not name the program to compare with")
    return path


@pytest.fixture(scope="session")
def cxx():
    """Runs seeded_words with the arguments given; returns its lines."""
    program = _program("PRONIX_CXX_WORDS")

    def run(*args):
        done = subprocess.run(
            [program, *map(str, args)],
            capture_output=True,
            text=True,
            timeout=30,
            check=True,
        )
        return done.stdout.splitlines()

    return run


@pytest.fixture(scope="session")
def command():
    """The pronix command."""
    return _program("PRONIX_COMMAND")
