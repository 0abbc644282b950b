#!/usr/bin/python3
"""Writes emoji_code_table.cpp, the emoji codes the service has pictures for,
from the Unicode emoji test file (Debian's unicode-data package).

    emoji_code_table.py [--input emoji-test.txt] [--output FILE | --check FILE]

Every fully-qualified entry is taken with U+FE0F and the skin-tone modifiers
(U+1F3FB to U+1F3FF) left out, and kept when it has one of the four shapes
that have pictures: a single code point, a keycap (a character and U+20E3),
or three or five parts joined by U+200D. Flags, tag sequences and longer
joined sequences are left out. The codes are sorted in byte order, so that
they can be binary searched. --check exits 1 when FILE differs from what
would be written.
"""

import argparse
import sys

DEFAULT_INPUT = "/usr/share/unicode/emoji/emoji-test.txt"
JOINER = "200d"
KEYCAP = "20e3"
DROPPED = {"fe0f", "1f3fb", "1f3fc", "1f3fd", "1f3fe", "1f3ff"}


def code_of(points):
    """The code of a sequence of code points written in hexadecimal, or None
    when its shape has no picture."""
    parts = [p for p in (format(int(p, 16), "x") for p in points) if p not in DROPPED]
    if not parts:
        return None
    if len(parts) == 1 and parts[0] not in (JOINER, KEYCAP):
        return parts[0]
    if len(parts) == 2 and parts[1] == KEYCAP:
        return "-".join(parts)
    if len(parts) in (3, 5):
        joiners = parts[1::2]
        others = parts[0::2]
        if all(j == JOINER for j in joiners) and JOINER not in others and KEYCAP not in others:
            return "-".join(parts)
    return None


def read_codes(lines):
    codes = set()
    for line in lines:
        line = line.split("#", 1)[0]
        if ";" not in line:
            continue
        points, status = (field.strip() for field in line.split(";", 1))
        if status != "fully-qualified":
            continue
        code = code_of(points.split())
        if code is not None:
            codes.add(code)
    return sorted(codes, key=lambda c: c.encode())


def render(codes, version):
    entries = "".join(f'    "{code}",\n' for code in codes)
    return (
        "// The emoji codes the service has pictures for, in byte order so that they\n"
        f"// can be binary searched. Written by emoji_code_table.py from the Unicode\n"
        f"// emoji test file ({version}); regenerate rather than edit.\n"
        '#include "ui/rich/emoji_codes.h"\n'
        "\n"
        "namespace rich {\n"
        "\n"
        "std::array<std::string_view, EMOJI_CODE_COUNT> const EMOJI_CODES {\n"
        f"{entries}"
        "};\n"
        "\n"
        "}\n"
    )


def version_of(lines):
    for line in lines:
        if line.startswith("# Version:"):
            return "version " + line.split(":", 1)[1].strip()
    return "unknown version"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input", default=DEFAULT_INPUT)
    target = parser.add_mutually_exclusive_group()
    target.add_argument("--output")
    target.add_argument("--check")
    args = parser.parse_args(argv)
    with open(args.input, encoding="utf-8") as source:
        lines = source.readlines()
    codes = read_codes(lines)
    text = render(codes, version_of(lines))
    if args.check:
        with open(args.check, encoding="utf-8") as existing:
            if existing.read() != text:
                print(f"{args.check} differs from the table of {args.input}", file=sys.stderr)
                return 1
        return 0
    if args.output:
        with open(args.output, "w", encoding="utf-8") as out:
            out.write(text)
    else:
        sys.stdout.write(text)
    print(f"{len(codes)} codes", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
