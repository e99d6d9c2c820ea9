#!/usr/bin/python3
"""Times pronix.words(N), N = 1,000,000 unless given, against a pure-Python
maker of the same words on the secrets module, both from the system's
random source, side by side in one run; prints each rate and the ratio.
Then phrases against their words: pronix.phrases(N / 4), four default
words each, beside pronix.words(N), and python3 -m pronix N --phrase 64
beside python3 -m pronix N, each command's time and peak memory.

Usage, after `cmake --workflow --preset bench`:
    PYTHONPATH=build/bench/python bench/python_words.py [N]
or with the module installed, bench/python_words.py [N].
"""

import os
import re
import secrets
import statistics
import subprocess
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


def timed(make):
    start = time.perf_counter()
    make()
    return time.perf_counter() - start


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    rounds = 5
    shape = re.compile(
        "([bcdfghjklmnpqrstvz][aeioy][bcdfghjklmnpqrstvxz]|[aeioy][bcdfghjklmnpqrstvxz][aeioy])[0-9]{2}"
    )
    for w in pronix.words(1000) + python_words(1000):
        if not shape.fullmatch(w):
            sys.exit(f"python_words.py: {w!r} is not a default word")
    commands = [(args, command(args)) for args in ([str(n)], [str(n), "--phrase", "64"])]

    # Side by side: each round times pronix.words(n) and, right after it,
    # the pure-Python maker on a tenth of n (it takes some 30 times as
    # long), so that both see the machine as it is in that round; the
    # ratio is taken within each round.
    module, python, ratios = [], [], []
    for _ in range(rounds):
        module.append(timed(lambda: pronix.words(n)))
        python.append(timed(lambda: python_words(n // 10)) * 10)
        ratios.append(python[-1] / module[-1])
    seeded = min(timed(lambda: pronix.words(n, seed=1)) for _ in range(rounds))
    unique = min(timed(lambda: pronix.words(n // 10, unique=True)) for _ in range(rounds))

    def rate(seconds, count=n):
        return f"{count / seconds / 1e6:6.2f} M words/s  {seconds:7.3f} s"

    print(f"pronix {pronix.__version__}, Python {sys.version.split()[0]}, n = {n}, medians of {rounds} rounds")
    print(f"pronix.words(n)                   {rate(statistics.median(module))}")
    print(f"pure Python on secrets, n words   {rate(statistics.median(python))}  (n/10 timed)")
    print(f"pronix.words(n, seed=1)           {rate(seeded)}  (best)")
    print(f"pronix.words(n/10, unique=True)   {rate(unique, n // 10)}  (best)")
    print(
        f"ratio: pronix.words is {statistics.median(ratios):.1f} times as fast as pure Python"
        f" on secrets (rounds: {', '.join(f'{r:.1f}' for r in ratios)})"
    )

    # A phrase costs its words: the same words, in phrases of four.
    words, phrases = [], []
    for _ in range(rounds):
        words.append(timed(lambda: pronix.words(n)))
        phrases.append(timed(lambda: pronix.phrases(n // 4)))
    print(f"pronix.words(n)                   {rate(statistics.median(words))}")
    print(f"pronix.phrases(n/4), 4 words each {rate(statistics.median(phrases))}"
          f"  ({statistics.median(p / w for p, w in zip(phrases, words)):.2f} times the words' time)")
    for args, (seconds, peak) in commands:
        print(f"python3 -m pronix {' '.join(args):<20}{seconds:7.3f} s  {peak / 1024:6.1f} MB peak  (best)")


def command(args):
    """The best time of python3 -m pronix args, output to /dev/null, and
    the peak resident memory of its runs. (A child's peak counts what it
    held before its exec, a copy of this process: the commands run first,
    while this process is small.)"""
    best, peak = float("inf"), 0
    for _ in range(3):
        start = time.perf_counter()
        with open(os.devnull, "w") as null:
            child = subprocess.Popen([sys.executable, "-m", "pronix", *args], stdout=null)
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
        best = min(best, time.perf_counter() - start)
        if child.returncode != 0:
            sys.exit(f"python_words.py: python3 -m pronix {' '.join(args)} ended with {child.returncode}")
        peak = max(peak, usage.ru_maxrss)
    return best, peak


if __name__ == "__main__":
    main()
