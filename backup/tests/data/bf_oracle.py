#!/usr/bin/env python3
"""Blowfish in ECB mode through OpenSSL's libcrypto, for keys of any length that the
`openssl enc` command (which fixes the key at 16 bytes) cannot take.
Usage: bf_oracle.py KEYHEX DATAHEX [d]  -> prints the enciphered (or deciphered) hex."""
import ctypes
import ctypes.util
import sys


class BF_KEY(ctypes.Structure):
    _fields_ = [("P", ctypes.c_uint32 * 18), ("S", ctypes.c_uint32 * 1024)]


def main():
    lib = ctypes.CDLL(ctypes.util.find_library("crypto") or "libcrypto.so.3")
    key = bytes.fromhex(sys.argv[1])
    data = bytes.fromhex(sys.argv[2])
    enc = 0 if len(sys.argv) > 3 and sys.argv[3] == "d" else 1
    schedule = BF_KEY()
    lib.BF_set_key(ctypes.byref(schedule), len(key), key)
    out = b""
    for i in range(0, len(data), 8):
        block = ctypes.create_string_buffer(8)
        lib.BF_ecb_encrypt(data[i:i + 8], block, ctypes.byref(schedule), enc)
        out += block.raw
    print(out.hex().upper())


if __name__ == "__main__":
    main()
