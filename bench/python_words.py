#!/usr/bin/python3
"""Times pronix.words(N), N = 1,000,000 unless given, against a pure-Python
maker of the same words on the secrets module, both from the system's
random source, side by side in one run; prints each rate and the ratio.

Usage, after `cmake --workflow --preset bench`:
    PYTHONPATH=build/bench/python bench/python_words.py [N]
or with the module installed, bench/python_words.py [N].
"""

import re
import secrets
import sys
import time

import pronix

# The alphabets of the word generator, as its documentation states them:
# a consonant-first word takes entries 0 to L - 1, a vowel-first one 1 to L.
ORDER = [
    "bcdfghjklmnpqrstvz",
    "aeioy",
    "bcdfghjklmnpqrstvxz",
    "aeioy",
    "bcdfghjklmnpqrstvxz",
    "aeioy",
    "bcdfghjklmnpqrstvxz",
]
DIGITS = "0123456789"


def python_words(n, letters=3, digits=2):
    """n words as the module makes them, drawn with secrets."""
    choice = secrets.choice
    coin = secrets.randbelow
    runs = (ORDER[0:letters], ORDER[1 : letters + 1])
    tail = [DIGITS] * digits
    return ["".join([choice(a) for a in runs[coin(2)]] + [choice(d) for d in tail]) for _ in range(n)]


def best(seconds_of, runs):
    return min(seconds_of() for _ in range(runs))


def timed(make):
    start = time.perf_counter()
    make()
    return time.perf_counter() - start


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    shape = re.compile(
        "([bcdfghjklmnpqrstvz][aeioy][bcdfghjklmnpqrstvxz]|[aeioy][bcdfghjklmnpqrstvxz][aeioy])[0-9]{2}"
    )
    for w in pronix.words(1000) + python_words(1000):
        if not shape.fullmatch(w):
            sys.exit(f"python_words.py: {w!r} is not a default word")

    module = best(lambda: timed(lambda: pronix.words(n)), 5)
    seeded = best(lambda: timed(lambda: pronix.words(n, seed=1)), 5)
    unique = best(lambda: timed(lambda: pronix.words(n // 10, unique=True)), 5)
    python = timed(lambda: python_words(n))
    print(f"pronix {pronix.__version__}, {n} default words, Python {sys.version.split()[0]}")
    print(f"pronix.words(n)                {n / module / 1e6:8.2f} M words/s  {module:7.3f} s")
    print(f"pronix.words(n, seed=1)        {n / seeded / 1e6:8.2f} M words/s  {seeded:7.3f} s")
    print(f"pronix.words(n/10, unique=True){n / 10 / unique / 1e6:8.2f} M words/s  {unique:7.3f} s")
    print(f"pure Python on secrets         {n / python / 1e6:8.2f} M words/s  {python:7.3f} s")
    print(f"ratio: pronix.words is {python / module:.1f} times as fast as pure Python on secrets")


if __name__ == "__main__":
    main()
