"""Words of the Python module with a list of excluded strings against the
same words without one, and what making the list costs: per word and per
list, the best of five rounds. Run from a build tree:
PYTHONPATH=build/bench/python /usr/bin/python3 bench/python_exclude.py"""

import random
import timeit

import pronix


def strings(n):
    """n strings of up to three letters and then digits, as a word has them."""
    rng = random.Random(42)
    out = []
    for _ in range(n):
        s, vowel = "", rng.random() < 0.5
        for _ in range(rng.randrange(4)):
            s += rng.choice("aeioy" if vowel else "bcdfghjklmnpqrstvxz")
            vowel = not vowel
        while len(s) < 4 + rng.randrange(3):
            s += rng.choice("0123456789")
        out.append(s)
    return out


def best(statement, number):
    return min(timeit.repeat(statement, number=number, repeat=5)) / number


n = 100_000
plain = best(lambda: pronix.words(n), 1) / n
for count in (1000, 10000):
    listed = pronix.Exclusions(strings(count))
    with_list = best(lambda: pronix.words(n, exclude=listed), 1) / n
    make = best(lambda: pronix.Exclusions(strings(count)), 1)
    print(f"{count} strings: {with_list * 1e9:.0f} ns a word against {plain * 1e9:.0f} ns without "
          f"({with_list / plain:.2f} times); the list made in {make * 1e3:.1f} ms")
