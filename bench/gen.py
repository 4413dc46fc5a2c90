#!/usr/bin/env python3
"""Writes the benchmark workloads into a directory: the same bytes on every run."""
import random
import sys

WORDS = ("int", "return", "value", "count", "buffer", "size_t", "const", "auto", "if", "for",
         "while", "std::string", "result", "index", "length", "data", "next", "error", "line")


def source_lines(rng, count):
    """Plausible C++ lines: indentation, code, comments, now and then a near-miss marker."""
    lines = []
    for _ in range(count):
        indent = "    " * rng.choice((0, 1, 1, 2, 2, 2, 3, 4))
        kind = rng.random()
        if kind < 0.08:
            lines.append("")
        elif kind < 0.18:
            lines.append(indent + "// " + " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 8))))
        elif kind < 0.19:
            lines.append(indent + "// " + rng.choice(("BEGINNING", "BEGIN here", "END", "begin")))
        else:
            words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 9)))
            lines.append(indent + words + rng.choice((";", " {", "}", ");", ",")))
    return lines


def write(path, lines, end="\n", repeat=1):
    block = end.join(lines) + end
    with open(path, "w", newline="") as f:
        for _ in range(repeat):
            f.write(block)


def with_tail(path, tail, end="\n"):
    with open(path, "a", newline="") as f:
        f.write(end.join(tail) + end)


def main(directory):
    rng = random.Random(20261221)
    pool = source_lines(rng, 40_000)  # about 1.4 MB, repeated for the large workloads
    block_bytes = sum(len(line) + 1 for line in pool)
    marker = ["    // BEGIN", "    found();", "    // END"]

    write(f"{directory}/small.cpp", pool[:150] + ["// BEGIN"] + pool[150:178] + ["// END"] + pool[178:300])

    repeat = 200_000_000 // block_bytes
    write(f"{directory}/search.cpp", pool, repeat=repeat)
    with_tail(f"{directory}/search.cpp", marker)
    write(f"{directory}/crlf.cpp", pool, "\r\n", repeat=repeat)
    with_tail(f"{directory}/crlf.cpp", marker, "\r\n")

    # Inside the snippet no line may close it.
    body = [line for line in pool if line.strip() != "// END"]
    write(f"{directory}/copy.cpp", ["// BEGIN"])
    with open(f"{directory}/copy.cpp", "a") as f:
        block = "\n".join(body) + "\n"
        for _ in range(50_000_000 // block_bytes):
            f.write(block)
    with_tail(f"{directory}/copy.cpp", ["// END", "after();"])

    long_lines = []
    for i in range(400):
        length = rng.choice((30, 200, 4_000, 20_000, 65_535))
        long_lines.append("x" * (length - 1) + ";")
        if i % 100 == 50:
            long_lines += ["// BEGIN", "y" * 65_535, "short;", "// END"]
    write(f"{directory}/long.cpp", long_lines)

    many = []
    for i in range(100_000):
        many += ["// BEGIN", f"    call({i});", "// END", "other();"]
    write(f"{directory}/many.cpp", many)


if __name__ == "__main__":
    main(sys.argv[1])
