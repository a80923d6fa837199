"""How long gauss.solve takes for K right-hand sides at once, against K solves of one column
each (the bits are the same): for each N and K, the best of a few rounds, in seconds.

usage: python3 python/bench/columns.py [--sizes N,...] [--columns K,...] [--threads T] [--rounds R]
"""

import argparse
import time

import numpy

import gauss


def best(rounds, call):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sizes", default="500,1000,2000")
    parser.add_argument("--columns", default="1,10,100")
    parser.add_argument("--threads", type=int, default=None)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    rng = numpy.random.default_rng(1)
    print(f"{'N':>6} {'K':>5} {'K at once':>10} {'K solves':>10} {'ratio':>7}")
    for n in map(int, args.sizes.split(",")):
        a = (rng.standard_normal((n, n)) + n * numpy.eye(n)).astype(numpy.float32)
        for k in map(int, args.columns.split(",")):
            b = rng.standard_normal((n, k)).astype(numpy.float32)
            together = best(args.rounds, lambda: gauss.solve(a, b, threads=args.threads))
            # One round of the K solves when they would take long.
            alone = best(1 if k > 10 else args.rounds, lambda: [
                gauss.solve(a, b[:, c], threads=args.threads) for c in range(k)])
            print(f"{n:>6} {k:>5} {together:>10.4f} {alone:>10.4f} {alone / together:>7.1f}")


if __name__ == "__main__":
    main()
