# The types of the extension's functions; the package's functions of the
# same names, which call these, document them (help(pronix.words)). The
# defaults are the C++ library's pronix::Shape{}, as the extension states
# them.

from collections.abc import Iterable

__version__: str

class Exclusions:
    def __init__(self, strings: Iterable[str]) -> None: ...

def exclusions_of_lines(strings: Iterable[str], lines: list[int]) -> Exclusions: ...

def word(letters: int = 3, digits: int = 2, *, exclude: Exclusions | None = None) -> str: ...
def words(
    n: int,
    letters: int = 3,
    digits: int = 2,
    *,
    unique: bool = False,
    seed: int | None = None,
    exclude: Exclusions | None = None,
) -> list[str]: ...
def phrase(
    bits: float = 64.0,
    letters: int = 3,
    digits: int = 2,
    sep: str = "-",
    *,
    seed: int | None = None,
    exclude: Exclusions | None = None,
) -> str: ...
def phrases(
    n: int,
    bits: float = 64.0,
    letters: int = 3,
    digits: int = 2,
    sep: str = "-",
    *,
    seed: int | None = None,
    exclude: Exclusions | None = None,
) -> list[str]: ...
def pool_size(letters: int = 3, digits: int = 2, *, exclude: Exclusions | None = None) -> int: ...
def entropy_bits(letters: int = 3, digits: int = 2, *, exclude: Exclusions | None = None) -> float: ...
def min_entropy_bits(letters: int = 3, digits: int = 2, *, exclude: Exclusions | None = None) -> float: ...
def phrase_words(
    bits: float = 64.0, letters: int = 3, digits: int = 2, *, exclude: Exclusions | None = None
) -> int: ...
