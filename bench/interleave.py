#!/usr/bin/env python3
"""Times commands in turn, a round at a time, and gives each one's median time and its
median ratio to the last command's time in the same round: on a machine whose speed wanders
(a virtual one), a ratio of neighbours holds where times measured minutes apart do not.

Usage: interleave.py ROUNDS NAME::PREPARE::COMMAND ...   (PREPARE may be empty)"""
import resource
import statistics
import subprocess
import sys
import time


def main():
    rounds = int(sys.argv[1])
    cases = [arg.split("::") for arg in sys.argv[2:]]
    wall = {name: [] for name, _, _ in cases}
    cpu = {name: [] for name, _, _ in cases}
    for round_ in range(rounds):
        # Each round in another order, so that no command always follows the same one.
        turn = round_ % len(cases)
        for name, prepare, command in cases[turn:] + cases[:turn]:
            if prepare:
                subprocess.run(prepare, shell=True, check=True)
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.perf_counter()
            subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            wall[name].append(time.perf_counter() - start)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu[name].append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    base = cases[-1][0]
    print("| command | median | ratio (wall) | ratio (CPU) |")
    print("|---|---|---|---|")
    for name, _, _ in cases:
        by_wall = statistics.median(a / b for a, b in zip(wall[name], wall[base]))
        by_cpu = statistics.median(a / b for a, b in zip(cpu[name], cpu[base]))
        print(f"| {name} | {statistics.median(wall[name]) * 1000:.0f} ms | {by_wall:.2f} "
              f"| {by_cpu:.2f} |")


if __name__ == "__main__":
    main()
