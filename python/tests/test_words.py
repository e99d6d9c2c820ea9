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
    assert pronix.pool_size(letters, digits) == int(expected)


def test_pool_size_saturates():
    assert pronix.pool_size(0, 19) == 10**19
    assert pronix.pool_size(0, 20) == 2**64 - 1
    assert pronix.pool_size(6, 2**31 - 1) == 2**64 - 1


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


@pytest.mark.parametrize("n, letters, digits", [(11, 0, 1), (2, 0, 0), (218_501, 3, 2), (2**62, 6, 2)])
def test_unique_past_the_pool_names_the_pool(n, letters, digits):
    pool = pronix.pool_size(letters, digits)
    with pytest.raises(ValueError, match=f"the pool holds {pool}$"):
        pronix.words(n, letters, digits, unique=True)
    with pytest.raises(ValueError, match=f"the pool holds {pool}$"):
        pronix.words(n, letters, digits, unique=True, seed=1)
