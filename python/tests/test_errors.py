"""What the module refuses, and with which Python error."""

import inspect
import operator
import platform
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
    "min_entropy_bits": lambda letters=3, digits=2: pronix.min_entropy_bits(letters, digits),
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




def test_unique_and_seed_are_keywords_only():
    with pytest.raises(TypeError):
        pronix.words(1, 3, 2, True)
    with pytest.raises(TypeError, match="positional"):
        pronix.phrase(64, 3, 2, "-", 1)
    with pytest.raises(TypeError, match="positional"):
        pronix.phrases(1, 64, 3, 2, "-", 1)
    for function in (pronix.words, pronix.phrase, pronix.phrases):
        assert inspect.signature(function).parameters["seed"].kind is inspect.Parameter.KEYWORD_ONLY


class Index:
    """An object that stands for an int, as numpy's integers do."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value

    def __repr__(self):
        return f"{type(self).__name__}({self.value})"


class BoolScalar(Index):
    """A boolean as numpy's scalars are: it stands for an int, and its
    dtype says it is a boolean."""

    class dtype:
        kind = "b"


class IntScalar(Index):
    """An integer of numpy's kind."""

    class dtype:
        kind = "i"


BOOL_LIKE = [BoolScalar(1), BoolScalar(0)]
try:
    import numpy
except ImportError:  # the tests' packages bring it; a user's may not
    pass
else:
    BOOL_LIKE += [numpy.bool_(True), numpy.bool_(False), numpy.array(True)]


class Truthy:
    """An object that converts to a bool, and to an int, as numpy's bool_
    does."""

    def __init__(self, value):
        self.value = value

    def __bool__(self):
        return bool(self.value)

    def __index__(self):
        return int(self.value)

    def __repr__(self):
        return f"Truthy({self.value})"


@pytest.mark.parametrize("unique", [1, 0, "yes", None, Truthy(1), Truthy(0), *BOOL_LIKE], ids=repr)
def test_unique_takes_a_bool_only(unique):
    with pytest.raises(TypeError, match="unique"):
        pronix.words(1, unique=unique)
    with pytest.raises(TypeError, match="unique"):
        pronix.words(1, unique=unique, seed=1)


class Raising:
    """An object whose __index__ raises what it is given."""

    def __init__(self, error):
        self.error = error

    def __index__(self):
        raise self.error

    def __repr__(self):
        return f"Raising({self.error!r})"


# Each call with the raising object in each place that takes a count.
INDEXED = [
    lambda x: pronix.word(x), lambda x: pronix.word(3, x), lambda x: pronix.words(x),
    lambda x: pronix.words(1, x), lambda x: pronix.words(1, 3, x), lambda x: pronix.words(1, seed=x),
    lambda x: pronix.words(x, unique=True), lambda x: pronix.pool_size(x), lambda x: pronix.entropy_bits(3, x),
    lambda x: pronix.min_entropy_bits(x), lambda x: pronix.phrase_words(64, x), lambda x: pronix.phrase(64, x),
    lambda x: pronix.phrase(seed=x), lambda x: pronix.phrases(x), lambda x: pronix.phrases(1, 64, 3, x),
]


@pytest.mark.parametrize("error", [ZeroDivisionError("from __index__"), KeyboardInterrupt("from __index__")], ids=repr)
def test_what_an_index_raises_is_passed_on(error):
    for i, call in enumerate(INDEXED):
        with pytest.raises(type(error), match="from __index__"):
            call(Raising(error))


def test_bits_past_a_float_are_an_overflow_error_as_documented():
    assert "OverflowError for bits past what a float holds" in " ".join(pronix.phrase_words.__doc__.split())
    for call in (pronix.phrase_words, pronix.phrase, lambda bits: pronix.phrases(1, bits)):
        with pytest.raises(OverflowError):
            call(10**400)


@pytest.mark.parametrize("value", BOOL_LIKE, ids=repr)
def test_a_boolean_of_numpy_is_refused_as_bool_is(value):
    with pytest.raises(TypeError):
        pronix.word(value)
    with pytest.raises(TypeError):
        pronix.words(value)
    with pytest.raises(TypeError):
        pronix.words(1, 3, value)
    with pytest.raises(TypeError):
        pronix.words(1, seed=value)
    with pytest.raises(TypeError):
        pronix.pool_size(value)
    with pytest.raises(TypeError):
        pronix.phrase(64, value)
    with pytest.raises(TypeError):
        pronix.phrases(value)


def test_an_integer_of_numpy_is_taken():
    assert pronix.words(IntScalar(3), IntScalar(6), seed=IntScalar(1)) == pronix.words(3, 6, seed=1)
    if "numpy" in globals():
        assert pronix.words(numpy.int64(3), numpy.uint8(6), seed=numpy.uint64(1)) == pronix.words(3, 6, seed=1)


@pytest.mark.parametrize("bits", [-1, -0.5, float("nan"), float("inf"), -float("inf")])
def test_bits_out_of_range_are_a_value_error(bits):
    with pytest.raises(ValueError, match=f"cannot make a phrase of .* bits: the bits must be a finite number, 0 or more"):
        pronix.phrase(bits)
    with pytest.raises(ValueError, match="the bits must be"):
        pronix.phrase_words(bits)


def test_a_phrase_of_words_with_no_bits_is_a_value_error():
    with pytest.raises(ValueError, match="from words of 0 letters and 0 digits: such a word holds no bits"):
        pronix.phrase(1, 0, 0)
    assert pronix.phrase(0, 0, 0) == ""


@pytest.mark.parametrize("bits", [True, "64", None, 3j, BoolScalar(1)], ids=repr)
def test_bits_that_are_no_real_number_are_a_type_error(bits):
    with pytest.raises(TypeError, match="bits must be a real number"):
        pronix.phrase(bits)
    with pytest.raises(TypeError, match="bits must be a real number"):
        pronix.phrase_words(bits)


@pytest.mark.parametrize("sep", [b"-", None, 0])
def test_a_separator_that_is_no_str_is_a_type_error(sep):
    with pytest.raises(TypeError, match="sep must be a str"):
        pronix.phrase(sep=sep)


def test_a_phrase_past_memory_is_a_memory_error():
    with pytest.raises(MemoryError, match="do not fit in memory"):
        pronix.phrase(1e18)
    with pytest.raises(MemoryError, match="do not fit in memory"):
        pronix.phrases(1, 1e18)
    with pytest.raises(MemoryError, match="do not fit in memory"):
        pronix.phrases(2**62)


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
    with pytest.raises(MemoryError, match=f"digits={digits}"):
        pronix.phrase(64, 3, digits)
    with pytest.raises(MemoryError, match=f"digits={digits}"):
        pronix.phrases(0, 64, 3, digits)
    with pytest.raises(OverflowError, match=f"digits={digits}"):
        pronix.entropy_bits(3, digits)
    with pytest.raises(OverflowError, match=f"digits={digits}"):
        pronix.min_entropy_bits(3, digits)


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


# getrandom failing, made so by a seccomp filter in a process of its own:
# EIO for the system call, an error that no other source stands in for.
GETRANDOM = {"x86_64": 318, "aarch64": 278}
FAILING_SOURCE = textwrap.dedent(
    """
    import ctypes, errno, struct, sys
    import pronix
    nr = int(sys.argv[1])
    AUDIT_ARCH = {318: 0xC000003E, 278: 0xC00000B7}[nr]
    def op(code, jt, jf, k):
        return struct.pack("HBBI", code, jt, jf, k)
    LD, JEQ, RET = 0x20, 0x15, 0x06
    program = b"".join([
        op(LD, 0, 0, 4), op(JEQ, 1, 0, AUDIT_ARCH), op(RET, 0, 0, 0x7FFF0000),
        op(LD, 0, 0, 0), op(JEQ, 0, 1, nr),
        op(RET, 0, 0, 0x00050000 | errno.EIO), op(RET, 0, 0, 0x7FFF0000),
    ])
    buf = ctypes.create_string_buffer(program)
    class Prog(ctypes.Structure):
        _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.c_void_p)]
    prog = Prog(len(program) // 8, ctypes.addressof(buf))
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_NO_NEW_PRIVS, PR_SET_SECCOMP, SECCOMP_MODE_FILTER = 38, 22, 2
    assert libc.prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
    assert libc.prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, ctypes.byref(prog), 0, 0) == 0
    for call in (lambda: pronix.word(), lambda: pronix.words(3),
                 lambda: pronix.words(3, unique=True), lambda: pronix.phrase()):
        try:
            call()
        except OSError as e:
            print(type(e).__name__, e.errno == errno.EIO, e)
        else:
            print("made")
    print(pronix.words(2, seed=1) == ["dib39", "ciq05"] or pronix.words(2, seed=1))
    """
)


@pytest.mark.skipif(platform.machine() not in GETRANDOM, reason="getrandom's number on this processor")
def test_a_failing_system_source_is_an_os_error_with_its_errno():
    done = subprocess.run(
        [sys.executable, "-c", FAILING_SOURCE, str(GETRANDOM[platform.machine()])],
        capture_output=True, text=True, timeout=30,
    )
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[:4] == ["OSError True [Errno 5] getrandom: Input/output error"] * 4, done.stdout
    assert lines[4] == "True", done.stdout
