"""The module as a package: its version, documentation and types."""

import ast
import doctest
import os
import pathlib
import subprocess

import pronix
import pronix._pronix

PACKAGE = pathlib.Path(pronix.__file__).parent
FUNCTIONS = ["entropy_bits", "pool_size", "word", "words"]


def test_the_package_is_the_one_under_test():
    assert PACKAGE == pathlib.Path(os.environ["PRONIX_PACKAGE_DIR"])


def test_version_is_the_one_the_command_prints(command):
    printed = subprocess.run(
        [command, "-v"], capture_output=True, text=True, timeout=10, check=True
    ).stdout
    assert pronix.__version__ == printed


def test_the_package_exports_the_functions():
    assert sorted(name for name in pronix.__all__ if name != "__version__") == FUNCTIONS
    for name in FUNCTIONS:
        assert getattr(pronix, name) is getattr(pronix._pronix, name)


def test_the_extension_exports_only_its_entry():
    listed = subprocess.run(
        ["nm", "-D", "--defined-only", pronix._pronix.__file__],
        capture_output=True, text=True, timeout=30, check=True,
    ).stdout
    assert [line.split()[-1] for line in listed.splitlines()] == ["PyInit__pronix"]


def test_every_function_is_documented():
    assert "getrandom" in pronix.__doc__
    for name in FUNCTIONS:
        doc = getattr(pronix, name).__doc__
        signature, _, text = doc.partition("\n")
        assert signature.startswith(f"{name}(")
        assert len(text.strip()) > 100, name


def test_the_examples_of_the_package_hold():
    failed, tried = doctest.testmod(pronix)
    assert tried >= 4 and failed == 0


def test_the_package_is_marked_typed():
    assert (PACKAGE / "py.typed").is_file()


def _functions(source):
    return {
        node.name: node
        for node in ast.parse(source).body
        if isinstance(node, ast.FunctionDef)
    }


# pybind11 writes the types as typing spells them; the stub as Python 3.10
# and later do.
SPELLED = {"Optional[int]": "int | None", "list": "list[str]"}


def _parameters(function):
    a = function.args
    spell = lambda node: SPELLED.get(ast.unparse(node), ast.unparse(node))
    positional = a.posonlyargs + a.args
    defaults = [None] * (len(positional) - len(a.defaults)) + a.defaults
    out = [
        (p.arg, spell(p.annotation), d and ast.literal_eval(d))
        for p, d in zip(positional, defaults)
    ]
    out.append("*")
    out += [
        (p.arg, spell(p.annotation), d and ast.literal_eval(d))
        for p, d in zip(a.kwonlyargs, a.kw_defaults)
    ]
    return out, spell(function.returns)


def test_the_stub_states_the_functions_as_they_are():
    stub = _functions((PACKAGE / "_pronix.pyi").read_text())
    assert sorted(stub) == FUNCTIONS
    for name in FUNCTIONS:
        signature = getattr(pronix, name).__doc__.partition("\n")[0]
        (real,) = _functions(f"def {signature}: ...").values()
        assert _parameters(stub[name]) == _parameters(real), name
