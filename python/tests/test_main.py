"""python3 -m pronix as a black box: its words on standard output, one a
line, its statuses, and argparse's usage and help."""

import os
import re
import signal
import subprocess
import sys

import pronix
from test_words import DEFAULT_WORD, shape_pattern

USAGE = (
    "usage: python3 -m pronix [-h] [-p LETTERS] [-d DIGITS] [-u] [--seed SEED]\n"
    "                         [--phrase BITS] [--sep SEP] [--version]\n"
    "                         [count]\n"
)


# argparse wraps its usage and help to the terminal's width, which
# COLUMNS gives where there is no terminal.
ENV = dict(os.environ, COLUMNS="80")


def run(*args):
    return subprocess.run(
        [sys.executable, "-m", "pronix", *args],
        capture_output=True, text=True, timeout=60, env=ENV,
    )


def run_all(cases):
    """Runs python3 -m pronix once for each list of arguments, side by side;
    returns what each run gave, in order, as subprocess.run would."""
    children = [
        subprocess.Popen([sys.executable, "-m", "pronix", *args],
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
