"""python3 -m pronix as a black box: its words on standard output, one a
line, its statuses, and argparse's usage and help."""

import io
import os
import pathlib
import re
import signal
import subprocess
import sys

import pronix
import pronix.__main__
from test_words import DEFAULT_WORD, shape_pattern

USAGE = (
    "usage: python3 -m pronix [-h] [-p LETTERS] [-d DIGITS] [-u] [--seed SEED]\n"
    "                         [--phrase BITS] [--sep SEP] [--exclude FILE]\n"
    "                         [--version]\n"
    "                         [count]\n"
)


# argparse wraps its usage and help to the terminal's width, which
# COLUMNS gives where there is no terminal. Run as a user runs it: standard
# output buffered, whatever the tests' own environment says; UNBUFFERED,
# as PYTHONUNBUFFERED makes it.
ENV = {name: value for name, value in os.environ.items() if name != "PYTHONUNBUFFERED"}
ENV["COLUMNS"] = "80"
UNBUFFERED = dict(ENV, PYTHONUNBUFFERED="1")


def run(*args):
    return subprocess.run(
        [sys.executable, "-m", "pronix", *args],
        capture_output=True, text=True, timeout=60, env=ENV,
    )


def run_all(cases, stdout=subprocess.PIPE, env=ENV, shell=""):
    """Runs python3 -m pronix once for each list of arguments, side by side;
    returns what each run gave, in order, as subprocess.run would. shell,
    if given, is what sh does to the descriptors first ("exec >&-")."""
    command = [sys.executable, "-m", "pronix"]
    if shell:
        command = ["sh", "-c", shell + ' && exec "$@"', "sh", *command]
    children = [
        subprocess.Popen([*command, *args], stdout=stdout, stderr=subprocess.PIPE, text=True, env=env)
        for args in cases
    ]
    try:
        done = []
        for child in children:
            out, err = child.communicate(timeout=60)
            done.append(subprocess.CompletedProcess(child.args, child.returncode, out, err))
        return done
    finally:
        for child in children:
            child.kill()
            child.wait()


def run_all_code(code, cases):
    """run_all, for python3 -c code with each list of arguments."""
    children = [
        subprocess.Popen([sys.executable, "-c", code, *args],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=ENV)
        for args in cases
    ]
    try:
        done = []
        for child in children:
            out, err = child.communicate(timeout=60)
            done.append(subprocess.CompletedProcess(child.args, child.returncode, out, err))
        return done
    finally:
        for child in children:
            child.kill()
            child.wait()


def words_of(done):
    assert (done.returncode, done.stderr) == (0, ""), done
    assert done.stdout.endswith("\n") or done.stdout == ""
    return done.stdout.splitlines()


def lines(*args):
    return words_of(run(*args))


def test_one_default_word_by_default():
    (made,) = lines()
    assert DEFAULT_WORD.fullmatch(made), made


def test_count_and_shape():
    cases = [([], 1, 3, 2), (["5"], 5, 3, 2), (["0"], 0, 3, 2), (["3", "-p", "6", "-d", "4"], 3, 6, 4),
             (["--letters=1", "--digits", "0", "4"], 4, 1, 0), (["70000", "-p0", "-d9"], 70000, 0, 9)]
    for (args, count, letters, digits), done in zip(cases, run_all([c[0] for c in cases])):
        made = words_of(done)
        assert (args, len(made)) == (args, count)
        pattern = shape_pattern(letters, digits)
        assert all(pattern.fullmatch(w) for w in made), (args, made[:5])
        if count > 10:
            assert len(set(made)) > count * 0.99, args


def test_seeded_words_are_those_of_the_module():
    assert lines("5", "--seed", "42") == pronix.words(5, seed=42)
    assert lines("5", "-p", "6", "--seed=7", "-u") == pronix.words(5, 6, unique=True, seed=7)


def test_unique_words_take_the_whole_pool():
    made = lines("-u", "-p", "0", "-d", "2", "100")
    assert sorted(made) == [f"{i:02}" for i in range(100)]


def test_phrases_reach_their_bits():
    made = lines("3", "--phrase", "64")
    assert len(made) == 3
    for p in made:
        assert re.fullmatch("-".join([DEFAULT_WORD.pattern] * 4), p), p
    (long,) = lines("--phrase", "100", "-p", "6", "-d", "4", "--sep", " ")
    assert len(long.split(" ")) == pronix.phrase_words(100, 6, 4) == 3


def test_seeded_phrases_are_the_seeded_words_grouped():
    made = lines("2", "--phrase", "64", "--seed", "9", "--sep", ".")
    words = pronix.words(8, seed=9)
    assert made == [".".join(words[:4]), ".".join(words[4:])]
    assert made[0] == pronix.phrase(64, sep=".", seed=9)


def test_a_bad_command_line_is_status_2_with_the_usage():
    cases = [
        (["-x"], "unrecognized arguments: -x"),
        (["two"], "argument count: invalid int value: 'two'"),
        (["-p"], "argument -p/--letters: expected one argument"),
        (["-1"], "argument count: must be 0 or more, not -1"),
        (["-p", "-1"], "letters must be 0 or more, not -1"),
        (["--seed", "18446744073709551616"], "seed must be below 2**64, not 18446744073709551616"),
        (["--phrase", "nan"], "cannot make a phrase of nan bits: the bits must be a finite number, 0 or more"),
        (["--phrase", "64", "-u"], "argument -u/--unique: not allowed with argument --phrase"),
        (["300", "-p", "0", "-d", "2", "-u"], "cannot make 300 distinct words of 0 letters and 2 digits: the pool holds 100"),
        (["-u", str(10**21)], f"cannot make {10**21} distinct words of 3 letters and 2 digits: the pool holds 218500"),
        # A count of 0 is checked as any other.
        (["0", "--phrase", "nan"], "cannot make a phrase of nan bits: the bits must be a finite number, 0 or more"),
        (["0", "--phrase", "64", "--seed", "1", "-p", "-1"], "letters must be 0 or more, not -1"),
        (["0", "--phrase", "64", "-u"], "argument -u/--unique: not allowed with argument --phrase"),
        (["0", "-d", "-1"], "digits must be 0 or more, not -1"),
        (["0", "-d", "-1", "--seed", "1"], "digits must be 0 or more, not -1"),
        (["0", "-d", "-1", "-u"], "digits must be 0 or more, not -1"),
        (["0", "--seed", "-1"], "seed must be 0 or more, not -1"),
    ]
    for (args, message), done in zip(cases, run_all([c[0] for c in cases])):
        assert (args, done.returncode, done.stdout) == (args, 2, "")
        assert done.stderr == USAGE + f"python3 -m pronix: error: {message}\n"


def test_help_is_status_0_on_standard_output():
    done = run("--help")
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout.startswith(USAGE + "\n")
    # As read, whatever the lines' breaks.
    read = " ".join(done.stdout.split())
    # The figures of --phrase 64 as the module counts them.
    count = pronix.phrase_words(64)
    figures = (f"{count * pronix.min_entropy_bits():.2f} bits of min-entropy "
               f"({count * pronix.entropy_bits():.2f} of Shannon entropy)")
    assert figures == "66.14 bits of min-entropy (69.84 of Shannon entropy)"
    for said in ("--phrase BITS", "--seed SEED", "getrandom", "secret", "counted as min-entropy", figures):
        assert said in read


def test_version_is_the_module_s():
    done = run("--version")
    assert (done.returncode, done.stdout, done.stderr) == (0, f"python3 -m pronix {pronix.__version__}\n", "")


def test_a_closed_pipe_ends_it_quietly():
    reader, writer = os.pipe()
    os.close(reader)
    try:
        done = subprocess.run(
            [sys.executable, "-m", "pronix", "100000"],
            stdout=writer, stderr=subprocess.PIPE, text=True, timeout=60,
        )
    finally:
        os.close(writer)
    assert done.returncode == -signal.SIGPIPE and done.stderr == ""


def test_a_count_of_0_writes_nothing_and_empty_phrases_empty_lines():
    cases = [(["0"], ""), (["0", "--seed", "1"], ""), (["0", "-u"], ""), (["0", "--phrase", "64"], ""),
             (["0", "--phrase", "64", "--seed", "1"], ""), (["0", "-u", "--seed", "1"], ""),
             (["3", "--phrase", "0"], "\n\n\n"), (["3", "--phrase", "0", "--seed", "1"], "\n\n\n")]
    for (args, out), done in zip(cases, run_all([c[0] for c in cases])):
        assert (args, done.returncode, done.stdout, done.stderr) == (args, 0, out, "")


def test_python_s_own_memory_error_is_said_too(monkeypatch, capsys):
    def fails(*args, **kwargs):
        raise MemoryError()

    monkeypatch.setattr(pronix, "words", fails)
    monkeypatch.setattr(sys, "stdout", io.StringIO())
    assert pronix.__main__.main(["3"]) == 1
    assert capsys.readouterr().err == "python3 -m pronix: error: out of memory\n"


SOURCE = pathlib.Path(__file__).parents[2]


def test_in_the_source_tree_it_says_what_to_do_when_the_module_is_missing():
    # There Python takes the C++ library's folder pronix/ for the package;
    # -S leaves out whatever is installed.
    env = {name: value for name, value in ENV.items() if name != "PYTHONPATH"}
    done = subprocess.run([sys.executable, "-S", "-m", "pronix", "5"], capture_output=True, text=True,
                          timeout=60, env=env, cwd=SOURCE)
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr == (
        f"python3 -m pronix: the module pronix is not installed for {sys.executable}; here, in pronix's source, "
        "pronix/ is the C++ library's folder.\nInstall the module into a virtual environment as README.md says, "
        "and run venv/bin/python -m pronix; or install the Debian package python3-pronix.\n"
    )
    # An installed module comes first.
    done = subprocess.run([sys.executable, "-m", "pronix", "5"], capture_output=True, text=True, timeout=60,
                          env=ENV, cwd=SOURCE)
    assert len(words_of(done)) == 5
