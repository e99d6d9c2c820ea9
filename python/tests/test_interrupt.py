"""Ctrl-C during a long call: SIGINT raises KeyboardInterrupt while the
words are still being made, not once they all are."""

import signal
import subprocess
import sys
import textwrap
import time


# The child finds a size of the call that takes at least GAUGE seconds on
# this machine now, doubling it from small, then makes 30 times as much,
# which SIGINT comes to interrupt; it prints the time of the gauge and
# when the long call begins, then what became of it and when (all by
# time.monotonic, which the parent shares).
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
    print(gauge, time.monotonic(), flush=True)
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


def test_sigint_interrupts_a_long_call():
    # The calls run side by side, each in a child of its own that gauges
    # itself under the load of the others.
    children = [subprocess.Popen([sys.executable, "-c", CHILD, call], stdout=subprocess.PIPE, text=True) for call in CALLS]
    try:
        gauges, begun = zip(*([float(f) for f in child.stdout.readline().split()] for child in children))
        # Well into each call: a tenth of what it takes, from when it began.
        # The children are signalled in that order, each at its own time.
        due = [b + 3 * g for g, b in zip(gauges, begun)]
        sent = [0.0] * len(children)
        for i in sorted(range(len(children)), key=lambda i: due[i]):
            time.sleep(max(0.0, due[i] - time.monotonic()))
            sent[i] = time.monotonic()
            children[i].send_signal(signal.SIGINT)
        ends = [child.stdout.readline().split() for child in children]
        statuses = [child.wait(timeout=120) for child in children]
    finally:
        for child in children:
            child.kill()
            child.wait()
    # Each call takes some 30 gauges, and 27 are left when the signal
    # comes; the interrupt comes in a small part of one, and the bound
    # leaves the machine's load ample room.
    for call, gauge, at, (what, when), status in zip(CALLS, gauges, sent, ends, statuses):
        assert (call, status) == (call, 0)
        assert (call, what) == (call, "KeyboardInterrupt")
        assert float(when) - at < 10 * gauge + 0.5, (call, float(when) - at, gauge)
