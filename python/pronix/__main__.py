"""python3 -m pronix: words, or phrases of a chosen strength, on standard
output, one a line, as pwgen and xkcdpass write theirs."""

import argparse
import os
import signal
import sys
from collections.abc import Iterator

import pronix

# Unseeded words are made and written this many at a time, so that a large
# count takes no more memory than this.
_BATCH = 65536


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="python3 -m pronix",
        description=(
            "Writes COUNT random words that are easy to say, such as kaz42, "
            "one a line, from the system's random source (getrandom): "
            "nobody can predict them. One default word holds 17.46 bits "
            "(its likeliest word 16.54), a name rather than a secret: for a "
            "secret, ask for a phrase of the strength it needs (--phrase 64), "
            "counted as min-entropy, the chance of the likeliest phrase."
        ),
        epilog=(
            "With --seed the words repeat with the seed, those of the C++ "
            "library on std::mt19937_64(SEED), and are no secret. The pronix "
            "command writes one word to standard error, seeded from the "
            "clock: a handy name."
        ),
    )
    parser.add_argument(
        "count", nargs="?", type=int, default=1, help="how many words or phrases (default: %(default)s)"
    )
    parser.add_argument(
        "-p", "--letters", type=int, default=3, help="letters of a word, 6 at most (default: %(default)s)"
    )
    parser.add_argument("-d", "--digits", type=int, default=2, help="digits of a word (default: %(default)s)")
    parser.add_argument("-u", "--unique", action="store_true", help="no word twice")
    parser.add_argument(
        "--seed", type=int, metavar="SEED", help="words that repeat with SEED (0 <= SEED < 2**64): no secret"
    )
    parser.add_argument(
        "--phrase",
        type=float,
        metavar="BITS",
        help=(
            "phrases of as many words as reach BITS bits, such as 64: four "
            "default words, 66.14 bits of min-entropy (69.84 of Shannon "
            "entropy)"
        ),
    )
    parser.add_argument(
        "--sep", default="-", help="what joins the words of a phrase (default: %(default)s)"
    )
    parser.add_argument("--version", action="version", version=f"%(prog)s {pronix.__version__}")
    return parser


def _lines(args: argparse.Namespace, parser: argparse.ArgumentParser) -> Iterator[list[str]]:
    """The lines to write, in batches."""
    shape = {"letters": args.letters, "digits": args.digits}
    if args.count < 0:
        parser.error(f"argument count: must be 0 or more, not {args.count}")
    if args.phrase is not None:
        if args.unique:
            parser.error("argument -u/--unique: not allowed with argument --phrase")
        if args.seed is not None:
            # One engine for every phrase: the words of words(), grouped.
            each = pronix.phrase_words(args.phrase, **shape)
            made = pronix.words(args.count * each, **shape, seed=args.seed)
            yield [args.sep.join(made[i : i + each]) for i in range(0, len(made), each)]
        else:
            yield [pronix.phrase(args.phrase, **shape, sep=args.sep) for _ in range(args.count)]
    elif args.unique or args.seed is not None:
        yield pronix.words(args.count, **shape, unique=args.unique, seed=args.seed)
    else:
        for at in range(0, args.count, _BATCH):
            yield pronix.words(min(_BATCH, args.count - at), **shape)


def main(argv: list[str] | None = None) -> int:
    parser = _parser()
    args = parser.parse_args(argv)
    try:
        for batch in _lines(args, parser):
            if batch:
                sys.stdout.write("\n".join(batch) + "\n")
        sys.stdout.flush()
    except (ValueError, OverflowError) as e:
        parser.error(str(e))
    except (MemoryError, OSError) as e:
        parser.exit(1, f"{parser.prog}: error: {e}\n")
    return 0


if __name__ == "__main__":
    # As other commands that write to a pipe: ended by SIGPIPE when the
    # reader goes, and by SIGINT at Ctrl-C, quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGINT)
