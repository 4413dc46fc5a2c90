#!/usr/bin/env python3
"""Writes the benchmark workloads into a directory, the same bytes on every run."""
import random
import sys

WORDS = ("int", "return", "value", "count", "buffer", "size_t", "const", "auto", "if", "for",
         "while", "std::string", "result", "index", "length", "data", "next", "error", "line")


def source_lines(rng):
    """Endless plausible C++ lines: indentation, code, comments (some near-miss markers)."""
    while True:
        depth = rng.choice((0, 1, 1, 2, 2, 2, 3, 4))
        kind = rng.random()
        if kind < 0.08:
            yield ""
        elif kind < 0.18:
            yield "    " * depth + "// " + " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 8)))
        elif kind < 0.20:
            yield "    " * depth + "// " + rng.choice(("BEGINNING", "BEGIN here", "END", "begin"))
        else:
            words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 9)))
            yield "    " * depth + words + rng.choice((";", " {", "}", ");", ","))


def take(lines, total_bytes):
    out, size = [], 0
    for line in lines:
        out.append(line)
        size += len(line) + 1
        if size >= total_bytes:
            return out


def write(path, lines, end="\n"):
    with open(path, "w", newline="") as f:
        f.write(end.join(lines) + end)


def main(directory, scale):
    rng = random.Random(20261221)
    lines = source_lines(rng)
    mb = int(1_000_000 * scale)
    small = take(lines, 10_000)
    write(f"{directory}/small.cpp", small[:100] + ["// BEGIN"] + take(lines, 1_200)[:28] +
          ["// END"] + small[100:])
    search = take(lines, 200 * mb)
    search += ["    // BEGIN", "    found();", "    // END"]
    write(f"{directory}/search.cpp", search)
    write(f"{directory}/crlf.cpp", search, "\r\n")
    copy = take(lines, 50 * mb)
    write(f"{directory}/copy.cpp", ["// BEGIN"] + copy + ["// END"])
    long_lines = []
    for i in range(int(400 * scale) + 4):
        n = rng.choice((30, 200, 4_000, 20_000, 65_535)) if i % 50 else 65_535
        long_lines.append("x" * (n - 1) + ";")
        if i % 100 == 50:
            long_lines += ["// BEGIN", "y" * 65_535, "short;", "// END"]
    write(f"{directory}/long.cpp", long_lines)
    many = []
    for i in range(100_000):
        many += ["// BEGIN", f"    call({i});", "// END", "other();"]
    write(f"{directory}/many.cpp", many)


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 1.0)
