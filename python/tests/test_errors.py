"""What the module refuses, and with which Python error."""

import operator
import resource
import subprocess
import sys
import textwrap

import pytest

import pronix

CALLS = {
    "word": lambda letters=3, digits=2: pronix.word(letters, digits),
    "words": lambda letters=3, digits=2: pronix.words(2, letters, digits),
    "entropy_bits": lambda letters=3, digits=2: pronix.entropy_bits(letters, digits),
}


@pytest.mark.parametrize("call", CALLS)
@pytest.mark.parametrize("argument", ["letters", "digits"])
@pytest.mark.parametrize("value", [-1, -(2**70)])
def test_a_negative_count_is_a_value_error(call, argument, value):
    with pytest.raises(ValueError, match=f"{argument} must be 0 or more, not {value}"):
        CALLS[call](**{argument: value})


@pytest.mark.parametrize("value", [-1, -(2**64)])
def test_a_negative_number_of_words_is_a_value_error(value):
    with pytest.raises(ValueError, match=f"n must be 0 or more, not {value}"):
        pronix.words(value)


@pytest.mark.parametrize("seed", [-1, 2**64, 2**100])
def test_a_seed_out_of_range_is_a_value_error(seed):
    with pytest.raises(ValueError, match="seed"):
        pronix.words(1, seed=seed)


@pytest.mark.parametrize("call", CALLS)
@pytest.mark.parametrize("argument", ["letters", "digits"])
@pytest.mark.parametrize("value", [True, False, 2.0, "3", None, 3j])
def test_a_count_that_is_no_int_is_a_type_error(call, argument, value):
    with pytest.raises(TypeError):
        CALLS[call](**{argument: value})


@pytest.mark.parametrize("value", [True, 1.0, "1", None])
def test_a_number_of_words_that_is_no_int_is_a_type_error(value):
    with pytest.raises(TypeError):
        pronix.words(value)


@pytest.mark.parametrize("seed", [True, 1.0, "1", b"1"])
def test_a_seed_that_is_no_int_is_a_type_error(seed):
    with pytest.raises(TypeError):
        pronix.words(1, seed=seed)


@pytest.mark.parametrize("unique", [1, 0, "yes", None])
def test_unique_takes_a_bool_only(unique):
    with pytest.raises(TypeError):
        pronix.words(1, unique=unique)


def test_unique_and_seed_are_keywords_only():
    with pytest.raises(TypeError):
        pronix.words(1, 3, 2, True)


class Index:
    """An object that stands for an int, as numpy's integers do."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


def test_an_object_that_stands_for_an_int_is_taken():
    assert len(pronix.words(Index(4), Index(6), Index(1), seed=Index(3))) == 4
    assert pronix.words(Index(4), seed=Index(3)) == pronix.words(4, seed=3)
    assert operator.index(Index(2)) == 2


@pytest.mark.parametrize("digits", [2**31, 2**64, 10**30])
def test_more_digits_than_a_shape_holds(digits):
    with pytest.raises(MemoryError, match=f"digits={digits}"):
        pronix.word(3, digits)
    with pytest.raises(MemoryError, match=f"digits={digits}"):
        pronix.words(1, 3, digits)
    with pytest.raises(OverflowError, match=f"digits={digits}"):
        pronix.entropy_bits(3, digits)


# Past what a list holds, and past what a vector of words holds.
@pytest.mark.parametrize("n", [2**62, 2**63, 2**64, 10**30])
def test_more_words_than_a_list_holds(n):
    for unique in (False, True):
        with pytest.raises(MemoryError, match=f"{n}.* fit in memory"):
            pronix.words(n, 0, 20, unique=unique)


# Run in a process of its own whose address space is limited, so that the
# allocations fail at once rather than after filling the machine's memory.
# A word takes about its own size, so words of 2 * 10**9 digits are past the
# limit.
LIMITED = textwrap.dedent(
    """
    import resource, sys
    import pronix
    limit = 1 << 30
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    for call in (lambda: pronix.word(0, 2 * 10**9),
                 lambda: pronix.words(1, 3, 2 * 10**9),
                 lambda: pronix.words(1, 3, 2 * 10**9, seed=1),
                 lambda: pronix.words(10**9),
                 lambda: pronix.words(10**9, seed=1)):
        try:
            call()
        except MemoryError as e:
            print("MemoryError", e)
        else:
            print("made")
    print(len(pronix.words(1000)), "after")
    """
)


def test_what_does_not_fit_in_memory_is_a_memory_error():
    done = subprocess.run(
        [sys.executable, "-c", LIMITED], capture_output=True, text=True, timeout=30
    )
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert len(lines) == 6, done.stdout
    for line in lines[:5]:
        assert line.startswith("MemoryError") and "do" in line and "fit in memory" in line, line
    assert lines[5] == "1000 after"
