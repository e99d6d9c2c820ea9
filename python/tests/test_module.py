"""The module as a package: its version, documentation and types."""

import ast
import concurrent.futures
import doctest
import importlib.metadata
import inspect
import os
import pathlib
import pickle
import pydoc
import subprocess
import tomllib

import pronix
import pronix._pronix

PACKAGE = pathlib.Path(pronix.__file__).parent
# The extension's functions, each called by the package's of the same name.
FUNCTIONS = ["entropy_bits", "min_entropy_bits", "phrase", "phrase_words", "phrases", "pool_size", "word", "words"]
PACKAGED = FUNCTIONS


def test_the_package_is_the_one_under_test():
    assert PACKAGE == pathlib.Path(os.environ["PRONIX_PACKAGE_DIR"])


def test_version_is_the_one_the_command_prints(command):
    printed = subprocess.run(
        [command, "-v"], capture_output=True, text=True, timeout=10, check=True
    ).stdout
    assert pronix.__version__ == printed


def test_the_distribution_is_recorded_as_pyproject_says():
    project = tomllib.loads((pathlib.Path(__file__).parents[2] / "pyproject.toml").read_text())["project"]
    distribution = importlib.metadata.distribution("pronix")
    assert distribution.version == pronix.__version__
    metadata = distribution.metadata
    assert metadata["Name"] == project["name"]
    assert metadata["Summary"] == project["description"]
    assert metadata["Requires-Python"] == project["requires-python"]
    # The distribution's files are this package's.
    assert pathlib.Path(distribution.locate_file("pronix")) == PACKAGE


def test_the_package_exports_the_functions():
    assert sorted(name for name in pronix.__all__ if name not in ("__version__", "Exclusions")) == PACKAGED
    assert pronix.Exclusions is pronix._pronix.Exclusions
    for name in PACKAGED:
        function = getattr(pronix, name)
        assert inspect.isfunction(function) and function.__module__ == "pronix", name


def test_the_functions_pickle_by_name():
    for name in PACKAGED:
        function = getattr(pronix, name)
        assert pickle.loads(pickle.dumps(function)) is function


def test_the_functions_run_in_a_process_pool():
    with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
        made = list(pool.map(pronix.word, [3, 4, 0], [2, 1, 3], timeout=60))
    assert [len(w) for w in made] == [5, 5, 3]
    with concurrent.futures.ProcessPoolExecutor(max_workers=1) as pool:
        seeded = pool.submit(pronix.words, 5, seed=42).result(timeout=60)
    assert seeded == pronix.words(5, seed=42)


def test_help_shows_each_signature_and_its_documentation():
    for name in PACKAGED:
        function = getattr(pronix, name)
        shown = pydoc.plain(pydoc.render_doc(function))
        assert f"{name}{inspect.signature(function)}" in shown, shown
        assert function.__doc__.strip().splitlines()[0] in shown
        assert "PyCapsule" not in shown


def test_the_extension_exports_only_its_entry():
    listed = subprocess.run(
        ["nm", "-D", "--defined-only", pronix._pronix.__file__],
        capture_output=True, text=True, timeout=30, check=True,
    ).stdout
    assert [line.split()[-1] for line in listed.splitlines()] == ["PyInit__pronix"]


def test_every_function_is_documented():
    assert "getrandom" in pronix.__doc__
    for name in PACKAGED:
        assert len(inspect.getdoc(getattr(pronix, name))) > 300, name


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
# The list to exclude is an Exclusions or None to the extension, and also
# any iterable of str to the package, which makes one of it.
SPELLED = {
    "Optional[int]": "int | None",
    "list": "list[str]",
    "pronix._pronix.Exclusions": "Exclusions | None",
    "_Exclude": "Exclusions | None",
}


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


def _extension_signature(name):
    signature = getattr(pronix._pronix, name).__doc__.partition("\n")[0]
    (real,) = _functions(f"def {signature}: ...").values()
    return _parameters(real)


def test_the_stub_states_the_functions_as_they_are():
    stub = _functions((PACKAGE / "_pronix.pyi").read_text())
    assert sorted(stub) == sorted(FUNCTIONS + ["exclusions_of_lines"])
    for name in FUNCTIONS:
        assert _parameters(stub[name]) == _extension_signature(name), name


def test_the_package_takes_what_the_extension_takes():
    package = _functions((PACKAGE / "__init__.py").read_text())
    for name in FUNCTIONS:
        assert _parameters(package[name]) == _extension_signature(name), name



def test_the_defaults_of_a_shape_are_the_cxx_library_s(cxx):
    # The extension takes pronix::Shape{}'s; the package and the stub are
    # held to the extension above, and python3 -m pronix takes the package's.
    (letters, digits) = map(int, cxx("shape")[0].split())
    for name in FUNCTIONS:
        extension, _ = _extension_signature(name)
        defaults = {p[0]: p[2] for p in extension if p != "*"}
        assert (name, defaults["letters"], defaults["digits"]) == (name, letters, digits)
        package = inspect.signature(getattr(pronix, name)).parameters
        assert (name, package["letters"].default, package["digits"].default) == (name, letters, digits)
