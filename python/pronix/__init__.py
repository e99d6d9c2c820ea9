"""Short random words that are easy to say and to remember, such as kaz42.

A word is a few lowercase letters in which consonants and vowels
alternate, then a few digits. The words come from the system's random
source (the kernel's getrandom) unless a seed is given:

    >>> import pronix
    >>> pronix.word()                       # doctest: +SKIP
    'kaz42'
    >>> pronix.words(3, letters=6, digits=0, seed=42)  # doctest: +SKIP
    [...]

words(n, seed=S) gives the same words as the C++ library's
pronix::Word(shape, engine) on one std::mt19937_64 engine(S), on every
platform. pool_size() tells how many distinct words a shape has, and
words(n, unique=True) gives n of them without repeats.
"""

from ._pronix import __version__, entropy_bits, pool_size, word, words

__all__ = ["__version__", "entropy_bits", "pool_size", "word", "words"]
