"""Ctrl-C during a long call: SIGINT raises KeyboardInterrupt while the
words are still being made, not once they all are."""

import signal
import subprocess
import sys
import textwrap
import time

import pytest

# The child finds a size of the call that takes at least GAUGE seconds on
# this machine now, doubling it from small, then makes 30 times as much,
# which SIGINT comes to interrupt; it prints the time of the gauge, then
# what became of the long call and when (time.monotonic, which the parent
# shares).
GAUGE = 0.1
CHILD = textwrap.dedent(
    f"""
    import sys, time
    import pronix
    call = eval("lambda size: " + sys.argv[1])
    size = 1000
    while True:
        start = time.monotonic()
        call(size)
        gauge = time.monotonic() - start
        if gauge >= {GAUGE}:
            break
        size *= 2
    print(gauge, flush=True)
    try:
        call(30 * size)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", time.monotonic(), flush=True)
    else:
        print("made", time.monotonic(), flush=True)
    """
)

# Batches, whose memory grows with the words made. (One long word is
# interrupted between its draws too, but the library first lists an
# alphabet for each of its digits, 16 bytes a digit, which no signal
# interrupts and which would take gigabytes at this length.)
CALLS = [
    "pronix.words(size)",
    "pronix.words(size, seed=1)",
    "pronix.words(size, 6, 4, unique=True)",
]


@pytest.mark.parametrize("call", CALLS)
def test_sigint_interrupts_a_long_call(call):
    child = subprocess.Popen([sys.executable, "-c", CHILD, call], stdout=subprocess.PIPE, text=True)
    try:
        gauge = float(child.stdout.readline())
        # Well into the call: a tenth of what it takes.
        time.sleep(3 * gauge)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        what, when = child.stdout.readline().split()
        assert child.wait(timeout=120) == 0
    finally:
        child.kill()
        child.wait()
    # The whole call takes some 30 gauges, and 27 are left when the signal
    # comes; the interrupt comes in a small part of one, and the bound
    # leaves the machine's load ample room.
    assert what == "KeyboardInterrupt"
    assert float(when) - sent < 10 * gauge + 0.5, (float(when) - sent, gauge)
