"""The words of the module: their shape, the seed's promise, unique
batches, and the counts that describe a shape."""

import math
import pathlib
import re

import pytest

import pronix

C1 = "[bcdfghjklmnpqrstvz]"  # no word begins with x
C = "[bcdfghjklmnpqrstvxz]"
V = "[aeioy]"
DEFAULT_WORD = re.compile(
    (pathlib.Path(__file__).parents[2] / "testing" / "default_word.ere")
    .read_text()
    .strip()
)


def shape_pattern(letters, digits):
    """The words of a shape, letters capped at 6 as the generator caps them."""
    letters = min(letters, 6)
    consonant_first = "".join(C1 if i == 0 else C if i % 2 == 0 else V for i in range(letters))
    vowel_first = "".join(V if i % 2 == 0 else C for i in range(letters))
    return re.compile(f"(?:{consonant_first}|{vowel_first})[0-9]{{{digits}}}")


def test_default_word_is_three_letters_and_two_digits():
    for w in [pronix.word()] + pronix.words(200):
        assert DEFAULT_WORD.fullmatch(w), w


@pytest.mark.parametrize(
    "letters, digits",
    [(0, 0), (0, 4), (1, 0), (2, 1), (5, 3), (6, 2), (7, 1), (100, 0), (2**63, 1), (10**40, 2)],
)
def test_shape(letters, digits):
    made = [pronix.word(letters, digits)] + pronix.words(50, letters, digits)
    made += pronix.words(5, letters=letters, digits=digits, seed=7)
    pattern = shape_pattern(letters, digits)
    for w in made:
        assert pattern.fullmatch(w), (letters, digits, w)


def test_both_starts_and_every_digit_turn_up():
    made = pronix.words(2000, 1, 1)
    assert {w[0] for w in made} == set("bcdfghjklmnpqrstvz" "aeioy")
    assert {w[1] for w in made} == set("0123456789")


def test_zero_words_is_an_empty_list():
    assert pronix.words(0) == []
    assert pronix.words(0, seed=1) == []


def test_unseeded_batches_differ():
    assert pronix.words(20, 6, 4) != pronix.words(20, 6, 4)
    assert len(set(pronix.words(1000, 6, 10))) == 1000


# Seeds at both ends of the range and shapes with and without letters.
SEEDED = [
    (0, 3, 2, 0),
    (25, 6, 4, 42),
    (10, 0, 3, 2**64 - 1),
    (10, 1, 0, 2**63),
    (30, 7, 1, 123456789),
    (3, 0, 0, 5),
]


@pytest.mark.parametrize("n, letters, digits, seed", SEEDED)
def test_seeded_words_are_those_of_the_cxx_library(cxx, n, letters, digits, seed):
    expected = cxx("words", n, min(letters, 6), digits, seed)
    assert pronix.words(n, letters, digits, seed=seed) == expected


def test_a_long_seeded_batch_is_that_of_the_cxx_library(cxx):
    # Many thousands of words: the batch is made a chunk at a time, on one
    # engine throughout.
    n = 3 * 4096 + 17
    assert pronix.words(n, 2, 1, seed=8) == cxx("words", n, 2, 1, 8)


def test_a_seed_repeats_its_words_and_another_does_not():
    assert pronix.words(100, seed=9) == pronix.words(100, seed=9)
    assert pronix.words(100, seed=9) != pronix.words(100, seed=10)
    # One engine for the whole batch: the first words of a longer batch are
    # the shorter batch.
    assert pronix.words(200, seed=9)[:100] == pronix.words(100, seed=9)


@pytest.mark.parametrize(
    "letters, digits", [(3, 2), (6, 0), (0, 5), (0, 0), (1, 1), (2, 7), (6, 9), (50, 2)]
)
def test_entropy_bits_are_those_of_the_cxx_library(cxx, letters, digits):
    (expected,) = cxx("entropy", min(letters, 6), digits)
    assert pronix.entropy_bits(letters, digits) == float(expected)


def test_entropy_bits_of_known_shapes():
    assert round(pronix.entropy_bits(), 2) == 17.46
    assert round(pronix.entropy_bits(6, 0), 2) == 20.67
    assert pronix.entropy_bits(0, 0) == 0
    assert math.isclose(pronix.entropy_bits(0, 3), 3 * math.log2(10))


@pytest.mark.parametrize(
    "letters, digits", [(3, 2), (6, 0), (0, 5), (0, 0), (1, 1), (2, 7), (5, 0), (6, 9), (50, 2)]
)
def test_min_entropy_bits_are_those_of_the_cxx_library(cxx, letters, digits):
    (expected,) = cxx("minentropy", min(letters, 6), digits)
    assert pronix.min_entropy_bits(letters, digits) == float(expected)


def test_min_entropy_bits_of_known_shapes():
    assert round(pronix.min_entropy_bits(), 2) == 16.54
    assert round(pronix.min_entropy_bits(6, 0), 2) == 20.63
    assert round(pronix.min_entropy_bits(6, 4), 2) == 33.92
    assert pronix.min_entropy_bits(0, 0) == 0
    assert math.isclose(pronix.min_entropy_bits(0, 3), 3 * math.log2(10))


def _chance(word, digits):
    """A word's chance from Word, from the sizes of its letters' alphabets:
    the coin's half for its kind, unless it has no letters, then one over
    each alphabet's size."""
    letters = word[: len(word) - digits]
    chance = 10.0**-digits
    if letters:
        chance /= 2
        for i, c in enumerate(letters):
            chance /= 5 if c in "aeioy" else 18 if i == 0 else 19
    return chance


@pytest.mark.parametrize("letters, digits", [(0, 0), (0, 2), (1, 0), (1, 1), (2, 0), (2, 1), (3, 0), (4, 0)])
def test_min_entropy_bits_are_those_of_the_likeliest_word(letters, digits):
    every = pronix.words(pronix.pool_size(letters, digits), letters, digits, unique=True, seed=1)
    likeliest = max(_chance(w, digits) for w in every)
    assert math.isclose(pronix.min_entropy_bits(letters, digits), -math.log2(likeliest), abs_tol=1e-9)
    assert math.isclose(sum(_chance(w, digits) for w in every), 1)


@pytest.mark.parametrize(
    "letters, digits, pool",
    [(3, 2, 218_500), (6, 0, 1_669_625), (0, 0, 1), (0, 1, 10), (0, 7, 10**7), (9, 0, 1_669_625)],
)
def test_pool_size_of_known_shapes(letters, digits, pool):
    assert pronix.pool_size(letters, digits) == pool


@pytest.mark.parametrize(
    "letters, digits", [(1, 0), (2, 3), (4, 1), (5, 0), (6, 13), (6, 14), (6, 30), (0, 19), (0, 20), (10**9, 1)]
)
def test_pool_size_is_that_of_the_cxx_library(cxx, letters, digits):
    (expected,) = cxx("pool", min(letters, 6), digits)
    # Where the C++ count saturates, it is the 64-bit one's ceiling.
    assert min(pronix.pool_size(letters, digits), 2**64 - 1) == int(expected)


@pytest.mark.parametrize(
    "letters, digits, runs",
    [(0, 19, 1), (0, 20, 1), (3, 30, 2185), (6, 4300, 1_669_625)],
)
def test_pool_size_is_exact_past_64_bits(letters, digits, runs):
    assert pronix.pool_size(letters, digits) == runs * 10**digits


@pytest.mark.parametrize("digits", [4301, 10**6, 2**31 - 1])
def test_pool_size_refuses_a_pool_too_long_to_count(digits):
    with pytest.raises(OverflowError, match=f"digits={digits} gives a pool of more than 10\\*\\*4300 words"):
        pronix.pool_size(6, digits)


@pytest.mark.parametrize("letters, digits", [(0, 1), (1, 0), (2, 0), (0, 3), (3, 2)])
def test_unique_takes_the_whole_pool(letters, digits):
    pool = pronix.pool_size(letters, digits)
    for seed in (None, 3):
        made = pronix.words(pool, letters, digits, unique=True, seed=seed)
        assert len(made) == len(set(made)) == pool
        pattern = shape_pattern(letters, digits)
        assert all(pattern.fullmatch(w) for w in made)


def test_unique_batches_are_distinct_and_random():
    made = pronix.words(5000, unique=True)
    assert len(set(made)) == 5000
    assert made != pronix.words(5000, unique=True)
    assert pronix.words(0, unique=True) == []


@pytest.mark.parametrize("n, letters, digits, seed", [(1, 0, 1, 0), (10, 0, 1, 5), (50, 3, 2, 2**64 - 1), (40, 6, 4, 77)])
def test_seeded_unique_words_are_those_of_the_cxx_library(cxx, n, letters, digits, seed):
    expected = cxx("unique", n, letters, digits, seed)
    assert pronix.words(n, letters, digits, unique=True, seed=seed) == expected


@pytest.mark.parametrize(
    "n, letters, digits",
    [(11, 0, 1), (2, 0, 0), (218_501, 3, 2), (2**62, 6, 2), (2**63, 3, 2), (2**64 - 1, 0, 1), (2**64, 3, 2),
     (10**30, 6, 13)],
)
def test_unique_past_the_pool_names_the_pool(n, letters, digits):
    pool = pronix.pool_size(letters, digits)
    said = f"cannot make {n} distinct words of {letters} letters and {digits} digits: the pool holds {pool}"
    for seed in (None, 1):
        with pytest.raises(ValueError) as raised:
            pronix.words(n, letters, digits, unique=True, seed=seed)
        assert str(raised.value) == said.replace(" 1 letters", " 1 letter").replace(" 1 digits", " 1 digit")


@pytest.mark.parametrize(
    "bits, letters, digits, count",
    [(64, 3, 2, 4), (0, 3, 2, 0), (16.53, 3, 2, 1), (16.54, 3, 2, 2), (32, 3, 2, 2), (128, 3, 2, 8),
     # Where Shannon entropy, 17.46 a word, would count one fewer.
     (17, 3, 2, 2), (50, 3, 2, 4), (100, 3, 2, 7), (20, 1, 1, 4),
     (64, 6, 4, 2), (128, 0, 1, 39), (1, 0, 1, 1)],
)
def test_a_phrase_takes_the_words_that_reach_its_bits(bits, letters, digits, count):
    assert pronix.phrase_words(bits, letters, digits) == count
    assert count * pronix.min_entropy_bits(letters, digits) >= bits
    assert count == 0 or (count - 1) * pronix.min_entropy_bits(letters, digits) < bits
    made = pronix.phrase(bits, letters, digits)
    parts = made.split("-") if count else []
    assert made == "-".join(parts) and len(parts) == count, made
    pattern = shape_pattern(letters, digits)
    assert all(pattern.fullmatch(w) for w in parts), made


def test_the_default_phrase_is_four_default_words():
    made = pronix.phrase()
    assert re.fullmatch("-".join([DEFAULT_WORD.pattern] * 4), made), made
    assert pronix.phrase(sep=" ").count(" ") == 3
    assert pronix.phrase(sep="").isalnum()
    assert pronix.phrase() != pronix.phrase()


@pytest.mark.parametrize(
    "bits, letters, digits, sep, seed",
    [(64, 3, 2, "-", 0), (100, 6, 4, " ", 42), (0, 3, 2, "-", 1), (40, 0, 3, ".", 2**64 - 1), (20, 1, 1, "", 5)],
)
def test_a_seeded_phrase_is_that_of_the_cxx_library(cxx, bits, letters, digits, sep, seed):
    (expected,) = cxx("phrase", bits, letters, digits, sep, seed) or [""]
    made = pronix.phrase(bits, letters, digits, sep, seed=seed)
    assert made == expected
    count = pronix.phrase_words(bits, letters, digits)
    assert made == sep.join(pronix.words(count, letters, digits, seed=seed))


def test_phrases_are_phrase_s(cxx):
    made = pronix.phrases(200)
    assert len(made) == len(set(made)) == 200
    assert all(re.fullmatch("-".join([DEFAULT_WORD.pattern] * 4), p) for p in made), made[:3]
    assert pronix.phrases(0) == [] == pronix.phrases(0, seed=1)
    assert pronix.phrases(3, 0) == ["", "", ""]
    (long,) = pronix.phrases(1, 100, 6, 4, " ")
    assert len(long.split(" ")) == 3


@pytest.mark.parametrize("n, bits, letters, digits, sep, seed", [(3, 64, 3, 2, ".", 9), (5000, 20, 1, 1, "", 5),
                                                                 (4, 40, 0, 3, " ", 2**64 - 1)])
def test_seeded_phrases_are_those_of_phrase_on_one_engine(n, bits, letters, digits, sep, seed):
    made = pronix.phrases(n, bits, letters, digits, sep, seed=seed)
    each = pronix.phrase_words(bits, letters, digits)
    words = pronix.words(n * each, letters, digits, seed=seed)
    assert made == [sep.join(words[i : i + each]) for i in range(0, n * each, each)]
    assert made[0] == pronix.phrase(bits, letters, digits, sep, seed=seed)
