"""Ctrl-C during a long call: SIGINT raises KeyboardInterrupt while the
words are still being made, not once they all are."""

import signal
import subprocess
import sys
import textwrap
import time

import pytest

# The child times the call on a thirtieth of the work first, to know how
# long the whole would take on this machine now, then makes the whole,
# which SIGINT comes to interrupt; it prints the gauge, then what became of
# the call and when (time.monotonic, which the parent shares).
CHILD = textwrap.dedent(
    """
    import sys, time
    import pronix
    call = eval("lambda size: " + sys.argv[1])
    size = int(sys.argv[2])
    start = time.monotonic()
    call(size // 30)
    print(time.monotonic() - start, flush=True)
    try:
        call(size)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", time.monotonic(), flush=True)
    else:
        print("made", time.monotonic(), flush=True)
    """
)

# Sizes that take a few seconds in a debug build.
CALLS = [
    ("pronix.words(size)", 3 * 10**6),
    ("pronix.words(size, seed=1)", 3 * 10**6),
    ("pronix.words(size, 6, 4, unique=True)", 2 * 10**6),
    ("pronix.word(0, size)", 3 * 10**7),
]


@pytest.mark.parametrize("call, size", CALLS)
def test_sigint_interrupts_a_long_call(call, size):
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD, call, str(size)], stdout=subprocess.PIPE, text=True
    )
    try:
        gauge = float(child.stdout.readline())
        # Well into the call: a tenth of what it takes.
        time.sleep(min(3 * gauge, 5))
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
    assert float(when) - sent < 10 * gauge + 0.25, (float(when) - sent, gauge)
