"""Threads and processes: words are made without the GIL, from several
threads at once, and a forked child draws words of its own."""

import os
import select
import sys
import threading
import time

import pronix

# A long letter part and ten digits: some 10**16 words, so that two
# independent batches share none.
BIG = {"letters": 6, "digits": 10}


def test_words_are_made_without_the_gil():
    # With the switch interval long, a thread that holds the GIL keeps it
    # until it lets it go itself: the ticker advances while a call runs
    # only if the call let the GIL go.
    ticks = 0
    stop = threading.Event()

    def ticker():
        nonlocal ticks
        while not stop.is_set():
            ticks += 1
            time.sleep(0.001)

    seen = []

    def caller():
        before = ticks
        pronix.words(100_000, **BIG)
        seen.append(ticks - before)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(60)
    try:
        tick = threading.Thread(target=ticker)
        tick.start()
        for _ in range(2):
            call = threading.Thread(target=caller)
            call.start()
            call.join(timeout=60)
            assert not call.is_alive()
    finally:
        stop.set()
        sys.setswitchinterval(interval)
        tick.join(timeout=10)
    assert len(seen) == 2
    assert max(seen) > 0, seen


def test_threads_call_at_once():
    results = {}
    errors = []

    def run(i):
        try:
            made = []
            for _ in range(5):
                made += pronix.words(10_000, **BIG)
                made.append(pronix.word(**BIG))
            results[i] = (made, pronix.words(1000, 4, 2, seed=i))
        except Exception as e:  # reported below
            errors.append(e)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=60)
    assert not errors
    assert sorted(results) == [0, 1, 2, 3]
    everything = [w for made, _ in results.values() for w in made]
    assert len(everything) == 4 * 5 * 10_001
    assert len(set(everything)) == len(everything)
    for i, (_, seeded) in results.items():
        assert seeded == pronix.words(1000, 4, 2, seed=i)


def _read_all(fd, deadline):
    data = b""
    while True:
        left = deadline - time.monotonic()
        assert left > 0, "a child did not finish in time"
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 65536)
            if not chunk:
                return data
            data += chunk


def _forked(count):
    """Forks count children that each write pronix's next words to a pipe;
    returns what each wrote."""
    children = []
    for _ in range(count):
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(r)
                made = [pronix.word(**BIG)] + pronix.words(50, **BIG)
                os.write(w, "\n".join(made).encode())
            finally:
                os._exit(0)
        os.close(w)
        children.append((pid, r))
    deadline = time.monotonic() + 30
    out = []
    for pid, r in children:
        try:
            out.append(_read_all(r, deadline).decode().split("\n"))
        finally:
            os.close(r)
            _, status = os.waitpid(pid, 0)
        assert os.waitstatus_to_exitcode(status) == 0
    return out


def test_a_forked_child_never_repeats_its_parent():
    # The parent has drawn before the fork, so whatever it holds of the
    # system's source is there to be inherited.
    pronix.word(**BIG)
    pronix.words(10, **BIG)
    children = _forked(3)
    parent = [pronix.word(**BIG)] + pronix.words(50, **BIG)
    batches = children + [parent]
    for batch in batches:
        assert len(batch) == 51
    everything = [w for batch in batches for w in batch]
    assert len(set(everything)) == len(everything)
