#!/usr/bin/env python3
"""Writes the initial Blowfish tables: the hexadecimal digits of the fractional part of pi,
eight digits per 32-bit word, 18 words for the P-array followed by 4 x 256 for the S-boxes.
Usage: pi_tables.py > src/BlowfishTables.cpp"""

WORDS = 18 + 4 * 256
BITS = WORDS * 32 + 64  # guard bits


def arctan_inv(x, one):
    # arctan(1/x) * one with integer arithmetic
    total = term = one // x
    x2 = x * x
    n = 1
    sign = -1
    while term:
        term //= x2
        total += sign * (term // (2 * n + 1))
        sign = -sign
        n += 1
    return total


def main():
    one = 1 << BITS
    pi = 4 * (4 * arctan_inv(5, one) - arctan_inv(239, one))  # Machin
    frac = pi - 3 * one
    words = []
    for i in range(WORDS):
        shift = BITS - 32 * (i + 1)
        words.append((frac >> shift) & 0xFFFFFFFF)
    out = []
    out.append("// The initial Blowfish tables: the hexadecimal digits of the fractional part of pi,")
    out.append("// eight to a word. Written by backup/tools/pi_tables.py; do not edit.")
    out.append('#include "BlowfishTables.h"')
    out.append("")
    out.append("namespace backup::detail {")
    out.append("")

    def emit(name, vals):
        out.append(f"const std::uint32_t {name}[{len(vals)}] = {{")
        for k in range(0, len(vals), 6):
            out.append("    " + ", ".join(f"0x{v:08X}u" for v in vals[k:k + 6]) + ",")
        out.append("};")
        out.append("")

    emit("BlowfishInitP", words[:18])
    sboxes = words[18:]
    out.append("const std::uint32_t BlowfishInitS[4][256] = {")
    for b in range(4):
        out.append("  {")
        vals = sboxes[b * 256:(b + 1) * 256]
        for k in range(0, 256, 6):
            out.append("    " + ", ".join(f"0x{v:08X}u" for v in vals[k:k + 6]) + ",")
        out.append("  },")
    out.append("};")
    out.append("")
    out.append("}  // namespace backup::detail")
    print("\n".join(out))


if __name__ == "__main__":
    main()
