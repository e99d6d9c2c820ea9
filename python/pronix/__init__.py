"""Short random words that are easy to say and to remember, such as kaz42.

A word is a few lowercase letters in which consonants and vowels
alternate, then a few digits. word() and words(n) draw from the system's
random source (the kernel's getrandom): nobody can predict them. With a
seed, words(n, seed=S) gives the words that the C++ library's
pronix::Word gives on one std::mt19937_64 engine(S), the same on every
platform, and so no secret:

    >>> import pronix
    >>> pronix.words(3, seed=42)
    ['osa90', 'ehe05', 'oty74']
    >>> pronix.words(3, letters=6, digits=4, seed=42)
    ['osaxan3230', 'oqyxol0071', 'cacilo1737']

One word is a handy name, not a secret: the default shape holds 17.46
bits (entropy_bits()) over some 218,500 words (pool_size()), its
likeliest word 16.54 (min_entropy_bits()), and six letters with four
digits 33.96 and 33.92. For a secret, phrase() joins as many words as
reach the strength asked for, 64 bits unless told, counted as
min-entropy:

    >>> pronix.pool_size(), round(pronix.entropy_bits(), 2)
    (218500, 17.46)
    >>> round(pronix.min_entropy_bits(), 2), pronix.phrase_words(64)
    (16.54, 4)
    >>> sorted(pronix.words(10, letters=0, digits=1, unique=True))
    ['0', '1', '2', '3', '4', '5', '6', '7', '8', '9']

Every function takes exclude=, strings that no word may contain, and
counts its figures on the words left (Exclusions).

python3 -m pronix writes words on standard output, one a line
(python3 -m pronix --help).
"""

import numbers
from collections.abc import Iterable

from . import _pronix

__version__: str = _pronix.__version__

__all__ = [
    "Exclusions",
    "__version__",
    "entropy_bits",
    "min_entropy_bits",
    "phrase",
    "phrase_words",
    "phrases",
    "pool_size",
    "word",
    "words",
]


Exclusions = _pronix.Exclusions
Exclusions.__doc__ = """A list of strings that no word may contain, for exclude=.

    Exclusions(["ass", "sex", "69", "666"]) is built once and taken by
    every function's exclude= (which also takes any iterable of str and
    builds one each call). Each string is lowercase ASCII letters and
    digits; a word holds none of them anywhere, across letters and digits
    too ("x69"). Word's words are drawn again until one holds none, so a
    seed gives the words of no list with the excluded ones left out, and
    the figures (pool_size(), entropy_bits(), min_entropy_bits(),
    phrase_words()) are counted exactly on what is left. pronix ships no
    list: what to exclude is its user's call. Raises ValueError naming the
    first string refused and its place, TypeError for an item that is not
    a str.
    """

_Exclude = Iterable[str] | Exclusions | None


def _exclusions(exclude: _Exclude) -> Exclusions | None:
    """exclude as an Exclusions, or None; a lone str is a slip."""
    if exclude is None or isinstance(exclude, Exclusions):
        return exclude
    if isinstance(exclude, (str, bytes)):
        raise TypeError(f"exclude takes an iterable of str, not a {type(exclude).__name__}")
    return Exclusions(exclude)


def word(letters: int = 3, digits: int = 2, *, exclude: _Exclude = None) -> str:
    """One word of the shape from the system's random source (getrandom).

    The letters alternate between consonants and vowels, starting with
    either by a coin toss; the digits follow: "kaz42", "ovi07". Letters
    past 6 give 6; digits=0 gives letters alone. The word cannot be
    predicted, but one word of the default shape holds only 17.46 bits
    (entropy_bits()), its likeliest word 16.54 (min_entropy_bits()): a
    name, not a secret; phrase() makes those.

    Raises ValueError for a negative count, MemoryError for a word too
    long for memory, TypeError for a count that is not an int (a bool, or
    numpy's, is refused), OSError, with its errno, when the system's
    random source fails.
    """
    return _pronix.word(letters, digits, exclude=_exclusions(exclude))


def words(
    n: int,
    letters: int = 3,
    digits: int = 2,
    *,
    unique: bool = False,
    seed: int | None = None,
    exclude: _Exclude = None,
) -> list[str]:
    """A list of n words of the shape.

    Without a seed the words come from the system's random source
    (getrandom), as word() makes them. With seed=S (0 <= S < 2**64) they
    are exactly the words that the C++ library's pronix::Word(shape,
    engine) gives when called n times on one std::mt19937_64 engine(S), on
    every platform and with every standard library: the same seed gives
    the same list, so seeded words are never secret.

    unique=True gives n distinct words in random order, each of the
    shape's pool_size() words as likely as any other, and raises
    ValueError, naming the pool size, when the shape has fewer than n.
    With a seed, that batch is the one the C++ library's
    pronix::UniqueWords(shape, n, engine) makes on std::mt19937_64
    engine(S) (not the words of unique=False).

    Raises ValueError for a negative count or a seed out of range,
    MemoryError for a batch too large for memory, TypeError for a count or
    seed that is not an int, or a unique that is not True or False (an
    int, numpy's bool_ or an object with __bool__ is refused), OSError, with
    its errno, when the system's random source fails. The words are made
    without the GIL held, a few thousand at a time: other threads run
    meanwhile, and may call pronix too, and Ctrl-C (KeyboardInterrupt)
    stops a long call within a fraction of a second.
    """
    return _pronix.words(n, letters, digits, unique=unique, seed=seed, exclude=_exclusions(exclude))


def pool_size(letters: int = 3, digits: int = 2, *, exclude: _Exclude = None) -> int:
    """The number of distinct words of the shape, exactly.

    218500 for the default, 1669625 for letters=6, digits=0, 10**d for
    letters=0, digits=d, and 1 (the empty word) for letters=0, digits=0;
    2185 * 10**30 for letters=3, digits=30. (The C++ library's
    pronix::PoolSize saturates at 2**64 - 1; Python's int holds the count.)
    A uniform draw from the pool, as words(unique=True) makes its first
    word, holds log2(pool_size()) bits.

    Raises ValueError for a negative count, OverflowError for more than
    4300 digits, a pool past 10**4300 (entropy_bits() measures any shape),
    TypeError for a count that is not an int.
    """
    return _pronix.pool_size(letters, digits, exclude=_exclusions(exclude))


def entropy_bits(letters: int = 3, digits: int = 2, *, exclude: _Exclude = None) -> float:
    """The Shannon entropy, in bits, of one word of the shape.

    As word() and words() make them: 17.46 for the default shape, 20.67
    for letters=6, digits=0, 33.96 for letters=6, digits=4. A word of
    words(unique=True) carries log2(pool_size()) bits. The coin that picks
    a consonant or a vowel first makes the rarer kind of word likelier, so
    the likeliest default word comes with chance 1/95,000: a secret is
    counted by min_entropy_bits(), as phrase() counts it.

    Raises ValueError for a negative count, OverflowError for more digits
    than a shape holds, TypeError for a count that is not an int.
    """
    return _pronix.entropy_bits(letters, digits, exclude=_exclusions(exclude))


def min_entropy_bits(letters: int = 3, digits: int = 2, *, exclude: _Exclude = None) -> float:
    """The min-entropy, in bits, of one word of the shape: -log2 of the
    chance of its likeliest word.

    As word() and words() make them, a guesser who tries the likeliest
    words first faces this, the figure for a secret (entropy_bits(), the
    Shannon entropy, is the one for names). The coin that picks a
    consonant or a vowel first gives each kind half the chances, so a word
    of the kind with fewer words is the likelier: 16.54 for the default
    shape (a vowel-first word, 1 in 95,000; a consonant-first one is 1 in
    342,000), 20.63 for letters=6, digits=0 (consonant first, 1 in
    1,624,500), 33.92 for letters=6, digits=4; digits * log2(10) for
    letters=0, where the coin decides nothing; 0 for letters=0, digits=0,
    the one empty word. Never more than entropy_bits(), and phrase()
    counts its strength by it.

    Raises ValueError for a negative count, OverflowError for more digits
    than a shape holds, TypeError for a count that is not an int.
    """
    return _pronix.min_entropy_bits(letters, digits, exclude=_exclusions(exclude))


def phrase_words(bits: float = 64, letters: int = 3, digits: int = 2, *, exclude: _Exclude = None) -> int:
    """How many words of the shape phrase() joins for a strength of bits.

    The strength is counted as min-entropy, the chance of the likeliest
    phrase: the least count with count * min_entropy_bits(letters,
    digits) >= bits, as the C++ library's pronix::PhraseWords counts it.
    4 for 64 bits of the default shape (66.14 bits of min-entropy, 69.84
    of Shannon entropy), 4 for 50 bits too (where Shannon entropy would
    count 3), 2 for 64 bits of letters=6, digits=4 (67.84 and 67.92), 0
    for 0 bits.

    Raises ValueError for bits that are negative, NaN or infinite, for a
    shape whose word holds no bits (letters=0, digits=0) when bits > 0,
    and for a count past 2**64 - 1; OverflowError for bits past what a
    float holds, as float() raises it (10**400); TypeError for bits that
    are not a real number, or a count that is not an int.
    """
    return _pronix.phrase_words(_bits(bits), letters, digits, exclude=_exclusions(exclude))


def phrase(
    bits: float = 64,
    letters: int = 3,
    digits: int = 2,
    sep: str = "-",
    *,
    seed: int | None = None,
    exclude: _Exclude = None,
) -> str:
    """Words from the system's random source, as many as reach bits, joined
    by sep: a secret of the strength asked for.

    "kaz42-ovi07-tek87-bam43" for the default 64 bits: phrase_words()
    words, four of the default shape. The bits are counted as min-entropy,
    the chance of the likeliest phrase, which a guesser who tries the
    likeliest first must beat: each default word 16.54 bits
    (min_entropy_bits()), four of them 66.14 (and 69.84 of Shannon
    entropy, entropy_bits()).

    With seed=S the words are those of words(phrase_words(bits, letters,
    digits), letters, digits, seed=S), the same as the C++ library's
    pronix::Phrase on std::mt19937_64 engine(S), and repeat with the seed:
    no secret.

    Raises as phrase_words() and words() do (MemoryError for a phrase too
    long for memory), and TypeError for a sep that is not a str. The
    phrase is made by one call of pronix::Phrase, without the GIL held,
    and Ctrl-C (KeyboardInterrupt) stops a long one.
    """
    return _pronix.phrase(_bits(bits), letters, digits, _sep(sep), seed=seed, exclude=_exclusions(exclude))


def phrases(
    n: int,
    bits: float = 64,
    letters: int = 3,
    digits: int = 2,
    sep: str = "-",
    *,
    seed: int | None = None,
    exclude: _Exclude = None,
) -> list[str]:
    """A list of n phrases, each as phrase() makes it.

    Without a seed each phrase is drawn from the system's random source.
    With seed=S the phrases are those of pronix::Phrase called n times on
    one std::mt19937_64 engine(S): the words of words(n *
    phrase_words(bits, letters, digits), letters, digits, seed=S), grouped
    and joined by sep, and no secret. n = 0 gives an empty list, once the
    bits and the shape are found good.

    Raises as phrase() does, and MemoryError for a batch too large for
    memory. The phrases are made as words() makes its words: a few
    thousand at a time without the GIL, and Ctrl-C stops a long call.
    """
    return _pronix.phrases(n, _bits(bits), letters, digits, _sep(sep), seed=seed, exclude=_exclusions(exclude))


def _sep(sep: str) -> str:
    """sep, which must be a str (not bytes, which the extension would take)."""
    if not isinstance(sep, str):
        raise TypeError(f"sep must be a str, not {type(sep).__name__}")
    return sep


def _bits(bits: float) -> float:
    """bits as a float, for a real number that is not a bool."""
    if isinstance(bits, bool) or not isinstance(bits, numbers.Real):
        raise TypeError(f"bits must be a real number, not {type(bits).__name__}")
    return float(bits)
