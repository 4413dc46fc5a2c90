#!/usr/bin/env python3
"""Prints the benchmark table from what run.sh left in its work directory."""
import json
import os
import re
import sys


def medians(path):
    with open(path) as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}


def syscalls(path):
    with open(path) as f:
        for line in f:
            if line.rstrip().endswith("total"):
                return int(line.split()[2] if len(line.split()) == 5 else line.split()[3])
    return 0


def syscall_detail(path):
    counts = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
                counts[parts[-1]] = int(parts[3])
    return counts


def number(path):
    with open(path) as f:
        return int(f.read().split()[0])


def instructions(log):
    with open(log) as f:
        match = re.search(r"refs:\s+([\d,]+)", f.read())
    return int(match.group(1).replace(",", ""))


def main(work, *workloads):
    names = [w.split()[0] for w in workloads]
    files = {w.split()[0]: w.split()[1] for w in workloads}
    print("Medians in milliseconds; ratios are snipcut's median over the reference's.")
    print()
    print("| workload | size | snipcut | floor | plain C | cat | wc -l | grep -c -F | awk | vs floor | vs cat | vs plain |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for name in names:
        m = medians(os.path.join(work, name + ".json"))
        size = os.path.getsize(os.path.join(work, files[name]))
        cells = [f"{m[c] * 1000:.1f}" for c in ("snipcut", "floor", "plain", "cat", "wc -l", "grep -c -F", "awk")]
        print(f"| {name} | {size / 1e6:.2f} MB | " + " | ".join(cells) +
              f" | {m['snipcut'] / m['floor']:.2f} | {m['snipcut'] / m['cat']:.2f}"
              f" | {m['snipcut'] / m['plain']:.2f} |")
    print()
    print("| workload | system calls: snipcut | plain C | snipcut reads | writes | peak RSS KiB: snipcut | plain C |")
    print("|---|---|---|---|---|---|---|")
    for name in names:
        detail = syscall_detail(os.path.join(work, name + ".strace"))
        writes = detail.get("writev", 0) + detail.get("write", 0)
        print(f"| {name} | {syscalls(os.path.join(work, name + '.strace'))} | "
              f"{syscalls(os.path.join(work, name + '.plain.strace'))} | {detail.get('read', 0)} | {writes} | "
              f"{number(os.path.join(work, name + '.rss'))} | {number(os.path.join(work, name + '.plain.rss'))} |")
    print()
    size = os.path.getsize(os.path.join(work, "search.cpp"))
    ours = instructions(os.path.join(work, "search.callgrind.log"))
    floor = instructions(os.path.join(work, "floor.callgrind.log"))
    print(f"search: {ours / size:.3f} instructions per input byte in user space "
          f"(floor: {floor / size:.3f}; callgrind, {ours:,} in all)")


if __name__ == "__main__":
    main(*sys.argv[1:])
