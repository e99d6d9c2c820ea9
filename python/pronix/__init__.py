"""Short random words that are easy to say and to remember, such as kaz42.

A word is a few lowercase letters in which consonants and vowels
alternate, then a few digits. word() and words(n) draw from the system's
random source (the kernel's getrandom); with a seed, words(n, seed=S)
gives the words that the C++ library's pronix::Word gives on one
std::mt19937_64 engine(S), the same on every platform:

    >>> import pronix
    >>> pronix.words(3, seed=42)
    ['osa90', 'ehe05', 'oty74']
    >>> pronix.words(3, letters=6, digits=4, seed=42)
    ['osaxan3230', 'oqyxol0071', 'cacilo1737']

pool_size() tells how many distinct words a shape has, and
words(n, unique=True) gives n of them without a repeat; entropy_bits()
tells how hard one word is to guess:

    >>> pronix.pool_size(), round(pronix.entropy_bits(), 2)
    (218500, 17.46)
    >>> sorted(pronix.words(10, letters=0, digits=1, unique=True))
    ['0', '1', '2', '3', '4', '5', '6', '7', '8', '9']
"""

from ._pronix import __version__, entropy_bits, pool_size, word, words

__all__ = ["__version__", "entropy_bits", "pool_size", "word", "words"]
