"""exclude=: the words and figures of the module without a list's strings,
and python3 -m pronix --exclude FILE as a user types it."""

import math
import os
import subprocess
import sys

import pytest

import pronix

ENV = {name: value for name, value in os.environ.items() if name != "PYTHONUNBUFFERED"}
ENV["COLUMNS"] = "80"
STRINGS = ["ka", "69", "o1", "x", "y"]


def holds_one(word, strings):
    return any(s in word for s in strings)


def run(*args, stdin=None):
    return subprocess.run(
        [sys.executable, "-m", "pronix", *args],
        capture_output=True, text=True, timeout=60, env=ENV, input=stdin,
    )


def test_seeded_words_are_those_of_no_list_less_the_excluded():
    plain = pronix.words(3000, letters=2, digits=2, seed=7)
    kept = [w for w in plain if not holds_one(w, STRINGS)]
    with_list = pronix.words(len(kept), letters=2, digits=2, seed=7, exclude=STRINGS)
    # The list's words are a start of the plain words, the excluded left out.
    assert with_list == kept[: len(with_list)]
    assert not any(holds_one(w, STRINGS) for w in with_list)


def test_a_list_built_once_and_any_iterable_are_alike():
    once = pronix.Exclusions(STRINGS)
    assert pronix.words(50, seed=3, exclude=once) == pronix.words(50, seed=3, exclude=iter(STRINGS))
    assert pronix.pool_size(exclude=once) == pronix.pool_size(exclude=tuple(STRINGS))
    assert pronix.phrase(seed=4, exclude=once) == pronix.phrase(seed=4, exclude=STRINGS)


def every_word(letters, digits):
    """Every word of the shape with Word's chance: the coin, then alike."""
    consonants, vowels, first = "bcdfghjklmnpqrstvxz", "aeioy", "bcdfghjklmnpqrstvz"
    runs = {False: [""], True: [""]}
    for vowel_first in (False, True):
        for place in range(letters):
            vowel = (place % 2 == 0) == vowel_first
            alphabet = vowels if vowel else (first if place == 0 else consonants)
            runs[vowel_first] = [r + c for r in runs[vowel_first] for c in alphabet]
    tails = [""]
    for _ in range(digits):
        tails = [t + d for t in tails for d in "0123456789"]
    sides = [False, True] if letters else [False]
    for side in sides:
        each = 1 / (len(sides) * len(runs[side]) * len(tails))
        for r in runs[side]:
            for t in tails:
                yield r + t, each


@pytest.mark.parametrize("letters,digits", [(0, 2), (1, 1), (2, 2), (3, 1)])
def test_figures_are_those_of_the_words_left(letters, digits):
    left = [(w, p) for w, p in every_word(letters, digits) if not holds_one(w, STRINGS)]
    share = sum(p for _, p in left)
    entropy = -sum(p / share * math.log2(p / share) for _, p in left)
    likeliest = max(p for _, p in left) / share
    shape = {"letters": letters, "digits": digits, "exclude": STRINGS}
    assert pronix.pool_size(**shape) == len(left)
    assert pronix.entropy_bits(**shape) == pytest.approx(entropy, abs=1e-9)
    assert pronix.min_entropy_bits(**shape) == pytest.approx(-math.log2(likeliest), abs=1e-9)
    assert pronix.phrase_words(64, **shape) == math.ceil(64 / -math.log2(likeliest))
    unique = pronix.words(len(left), **shape, unique=True, seed=1)
    assert sorted(unique) == sorted(w for w, _ in left)


def test_refusals_are_value_errors_with_the_message():
    nines = [str(d) for d in range(9)]
    with pytest.raises(ValueError, match=r"^cannot make words of 0 letters and 4 digits without the excluded strings: only 0.01% of the words drawn are left, less than the 0.1% that drawing again needs$"):
        pronix.word(0, 4, exclude=nines)
    every = [str(d) for d in range(10)]
    for call in (
        lambda: pronix.words(1, exclude=every),
        lambda: pronix.words(1, unique=True, exclude=every),
        lambda: pronix.phrase(exclude=every),
        lambda: pronix.phrase_words(exclude=every),
        lambda: pronix.entropy_bits(exclude=every),
        lambda: pronix.min_entropy_bits(exclude=every),
    ):
        with pytest.raises(ValueError, match="every such word contains one"):
            call()
    assert pronix.pool_size(exclude=every) == 0
    with pytest.raises(ValueError, match=r'^cannot exclude string 1, "K": "K" is not a lowercase letter or a digit$'):
        pronix.Exclusions(["ok", "K"])
    with pytest.raises(ValueError, match=r'string 0, "caf\\xc3\\xa9"'):
        pronix.Exclusions(["café"])
    with pytest.raises(TypeError):
        pronix.words(1, exclude="ka")
    with pytest.raises(TypeError):
        pronix.Exclusions(["ka", 69])
    with pytest.raises(OverflowError):
        pronix.pool_size(3, 30, exclude=["69"])


def test_main_excludes_the_strings_of_a_file(tmp_path):
    listed = tmp_path / "list.txt"
    listed.write_text("# no crude words\nka\n\n  69  \no1\nx\ny\n")
    made = run("2000", "-p", "2", "--seed", "7", "--exclude", str(listed))
    assert made.returncode == 0, made.stderr
    words = made.stdout.split()
    assert words == pronix.words(2000, letters=2, seed=7, exclude=STRINGS)
    assert not any(holds_one(w, STRINGS) for w in words)
    piped = run("5", "--seed", "7", "--exclude", "-", stdin="ka\n69\no1\nx\ny\n")
    assert piped.stdout == run("5", "--seed", "7", "--exclude", str(listed)).stdout
    phrases = run("3", "--phrase", "64", "--exclude", str(listed))
    assert phrases.returncode == 0 and len(phrases.stdout.split()) == 3


@pytest.mark.parametrize(
    "text,args,message",
    [
        ("ok\nKa\n", [], 'argument --exclude: standard input: cannot exclude line 2, "Ka": "K" is not a lowercase letter or a digit'),
        ("0\n1\n2\n3\n4\n5\n6\n7\n8\n", ["-p", "0", "-d", "4"], "only 0.01% of the words drawn are left"),
        ("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n", [], "every such word contains one"),
    ],
)
def test_main_refuses_with_status_2_and_one_line(text, args, message):
    refused = run(*args, "--exclude", "-", stdin=text)
    assert refused.returncode == 2
    assert refused.stdout == ""
    assert refused.stderr.splitlines()[-1].startswith("python3 -m pronix: error: ")
    assert message in refused.stderr.splitlines()[-1]


def test_main_names_a_file_it_cannot_read(tmp_path):
    missing = run("--exclude", str(tmp_path / "none"))
    assert missing.returncode == 2
    assert missing.stderr.splitlines()[-1] == f"python3 -m pronix: error: argument --exclude: {tmp_path / 'none'}: No such file or directory"
