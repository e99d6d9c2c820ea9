"""python3 -m pronix: words, or phrases of a chosen strength, on standard
output, one a line, as pwgen and xkcdpass write theirs."""

import argparse
import errno
import inspect
import os
import signal
import sys
from collections.abc import Iterator

import pronix

# Unseeded words are made and written this many at a time, and phrases as
# many as hold this many words, so that a large count takes no more memory
# than this.
_BATCH = 65536

# The shape's defaults, as the module states them.
_SHAPE = inspect.signature(pronix.words).parameters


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
        "-p",
        "--letters",
        type=int,
        default=_SHAPE["letters"].default,
        help="letters of a word, 6 at most (default: %(default)s)",
    )
    parser.add_argument(
        "-d", "--digits", type=int, default=_SHAPE["digits"].default, help="digits of a word (default: %(default)s)"
    )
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
    parser.add_argument(
        "--exclude",
        metavar="FILE",
        help=(
            "strings that no word may contain, one a line, blank lines and "
            "lines starting with # left out, - for standard input; a phrase's "
            "strength is counted on the words left"
        ),
    )
    parser.add_argument("--version", action="version", version=f"%(prog)s {pronix.__version__}")
    return parser


def _exclusions(path: str | None, parser: argparse.ArgumentParser) -> pronix.Exclusions | None:
    """The list of the file's strings, each refused by its line."""
    if path is None:
        return None
    where = "standard input" if path == "-" else path
    try:
        if path == "-":
            text = sys.stdin.read()
        else:
            with open(path, encoding="utf-8") as f:
                text = f.read()
    except OSError as e:
        parser.error(f"argument --exclude: {where}: {e.strerror or e}")
    except UnicodeDecodeError as e:
        parser.error(f"argument --exclude: {where}: not UTF-8 text ({e.reason} at byte {e.start})")
    strings, lines = [], []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if line and not line.startswith("#"):
            strings.append(line)
            lines.append(number)
    try:
        return pronix._pronix.exclusions_of_lines(strings, lines)
    except ValueError as e:
        parser.error(f"argument --exclude: {where}: {e}")


def _batches(args: argparse.Namespace, parser: argparse.ArgumentParser) -> Iterator[list[str]]:
    """The lines to write, in batches. The first batch is asked for even of
    a count of 0, so that the module checks the shape and the bits."""
    if args.count < 0:
        parser.error(f"argument count: must be 0 or more, not {args.count}")
    shape = {"letters": args.letters, "digits": args.digits, "exclude": _exclusions(args.exclude, parser)}
    if args.phrase is not None:
        if args.unique:
            parser.error("argument -u/--unique: not allowed with argument --phrase")
        if args.seed is not None:
            # One engine for every phrase: the words of words(), grouped.
            yield pronix.phrases(args.count, args.phrase, **shape, sep=args.sep, seed=args.seed)
            return
        yield pronix.phrases(0, args.phrase, **shape, sep=args.sep)
        each = max(1, _BATCH // max(1, pronix.phrase_words(args.phrase, **shape)))
        make = lambda n: pronix.phrases(n, args.phrase, **shape, sep=args.sep)
    elif args.unique or args.seed is not None:
        yield pronix.words(args.count, **shape, unique=args.unique, seed=args.seed)
        return
    else:
        each = _BATCH
        make = lambda n: pronix.words(n, **shape)
    yield make(min(each, args.count))
    for at in range(each, args.count, each):
        yield make(min(each, args.count - at))


def _fail(message: str) -> int:
    """Says what failed, in one line, for status 1."""
    # What standard output still holds is dropped: the interpreter's exit
    # would try to write it again, and report that too.
    sys.stdout = None
    sys.stderr.write(f"python3 -m pronix: error: {message}\n")
    return 1


def main(argv: list[str] | None = None) -> int:
    parser = _parser()
    try:
        if sys.stdout is None:  # standard output closed
            raise OSError(errno.EBADF, os.strerror(errno.EBADF))
        try:
            args = parser.parse_args(argv)
        except SystemExit as e:
            if e.code == 0:  # --help or --version: out before the exit
                sys.stdout.flush()
            raise
        for batch in _batches(args, parser):
            if batch:
                sys.stdout.write("\n".join(batch) + "\n")
        sys.stdout.flush()
    except (ValueError, OverflowError) as e:
        parser.error(str(e))
    except MemoryError as e:
        # Python's own MemoryError says nothing.
        return _fail(str(e) or "out of memory")
    except OSError as e:
        return _fail(str(e))
    return 0


if __name__ == "__main__":
    # As other commands: ended by SIGINT at Ctrl-C and by SIGPIPE when the
    # reader goes, by the signals' own default actions, with nothing on
    # standard error. SIGINT stays ignored where the shell ignores it, as
    # for a command run with &.
    if signal.getsignal(signal.SIGINT) is signal.default_int_handler:
        signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
