"""Runs every system file of a folder through gauss.run, spread over a pool of processes
(concurrent.futures) or over a Dask cluster (dask.distributed), each output written to a file of
its own in another folder, as `gauss FILE > OUT/FILE.out` would write it.

usage: python3 batch.py SYSTEMS OUTPUTS [--dask] [--workers N]

Each run is a plain function of two paths, so it goes wherever a pool sends it; each takes one
thread, since the batch is spread already. Prints each file's exit status (gauss.Status).
"""

import argparse
import os
from concurrent.futures import ProcessPoolExecutor

import gauss


def run_one(system: str, outputs: str) -> gauss.Status:
    """The run of one system file, its output streamed to OUTPUTS/NAME.out."""
    out = os.path.join(outputs, os.path.basename(system) + ".out")
    return gauss.run(system, threads=1, output=out)


def systems_in(folder: str) -> list:
    return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                  if os.path.isfile(os.path.join(folder, name)))


def with_processes(systems: list, outputs: str, workers: int) -> list:
    with ProcessPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(run_one, systems, [outputs] * len(systems)))


def with_dask(systems: list, outputs: str, workers: int, timeout: float = 600) -> list:
    from dask.distributed import Client, LocalCluster, wait

    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        futures = client.map(run_one, systems, outputs=outputs, pure=False)
        wait(futures, timeout=timeout)
        return client.gather(futures)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("systems")
    parser.add_argument("outputs")
    parser.add_argument("--dask", action="store_true", help="on a local Dask cluster")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    os.makedirs(args.outputs, exist_ok=True)
    systems = systems_in(args.systems)
    spread = with_dask if args.dask else with_processes
    for system, status in zip(systems, spread(systems, args.outputs, args.workers)):
        print(f"{gauss.Status(status).name:12} {system}")


if __name__ == "__main__":
    main()
