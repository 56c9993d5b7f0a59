#!/usr/bin/env python3
"""An independent reader of backup archive sets, written from the format alone.

Usage: zorbeck_reader.py FOLDER BASENAME [KEYHEX]
Reads FOLDER/BASENAME.001, .002, ... up to the end-of-archive record, checks every block
and prints a JSON object: the header, the list entries, and per file its path, attributes,
DOS time, size, SHA-256 and the number of the disk each of its blocks lay on. With KEYHEX
the blocks are deciphered (Blowfish ECB through libcrypto)."""
import ctypes
import ctypes.util
import hashlib
import json
import os
import struct
import sys
import zlib


def short_string(body):
    n = body[0]
    if n > 80:
        raise ValueError("short string length %d" % n)
    return body[1:1 + n].decode("cp1252")


def unpack(data):
    r = bytearray()
    i = 0
    while i < len(data):
        b = data[i]
        if b != 0xEF:
            r.append(b)
            i += 1
            continue
        off, length = struct.unpack_from("<HH", data, i + 1)
        i += 5
        if length == 0:
            r.append(0xEF)
        else:
            if off >= len(r):
                raise ValueError("match outside R")
            for k in range(length):
                r.append(r[off + k])
    out = bytearray()
    p = 0
    while p < len(r):
        if r[p] == 0xEE:
            out += bytes([r[p + 1]]) * r[p + 2]
            p += 3
        else:
            out.append(r[p])
            p += 1
    return bytes(out)


class Decipher:
    def __init__(self, key):
        class BF_KEY(ctypes.Structure):
            _fields_ = [("P", ctypes.c_uint32 * 18), ("S", ctypes.c_uint32 * 1024)]
        self.lib = ctypes.CDLL(ctypes.util.find_library("crypto") or "libcrypto.so.3")
        self.key = BF_KEY()
        self.lib.BF_set_key(ctypes.byref(self.key), len(key), key)

    def __call__(self, data):
        out = b""
        for i in range(0, len(data), 8):
            block = ctypes.create_string_buffer(8)
            self.lib.BF_ecb_encrypt(data[i:i + 8], block, ctypes.byref(self.key), 0)
            out += block.raw
        return out


def main():
    folder, base = sys.argv[1], sys.argv[2]
    decipher = Decipher(bytes.fromhex(sys.argv[3])) if len(sys.argv) > 3 else None
    result = {"header": None, "list": [], "files": [], "disks": 0}
    current = None
    done = False
    disk = 1
    while not done:
        name = os.path.join(folder.replace("{n}", str(disk)), "%s.%03d" % (base, disk))
        with open(name, "rb") as f:
            data = f.read()
        result["disks"] = disk
        pos = 0
        while pos < len(data):
            (tag,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if tag == 0:
                body = data[pos:pos + 93]
                pos += 93
                (start,) = struct.unpack_from("<d", body, 81)
                (total,) = struct.unpack_from("<I", body, 89)
                result["header"] = {"description": short_string(body), "start": start, "total": total}
            elif tag == 6:
                result["list"].append(short_string(data[pos:pos + 81]))
                pos += 81
            elif tag in (1, 5):
                size = 86 if tag == 5 else 81
                body = data[pos:pos + size]
                pos += size
                current = {"path": short_string(body), "data": b"", "disks": []}
                if tag == 5:
                    current["attr"] = body[81]
                    (current["time"],) = struct.unpack_from("<I", body, 82)
            elif tag == 2:
                packed, _reserved, check, stored, n = struct.unpack_from("<BBIHH", data, pos)
                pos += 10
                length = (stored + 7) // 8 * 8 if decipher else stored
                raw = data[pos:pos + length]
                pos += length
                if len(raw) != length:
                    raise ValueError("short block")
                if decipher:
                    raw = decipher(raw)
                raw = raw[:stored]
                block = unpack(raw) if packed == 1 else raw
                if len(block) != n:
                    raise ValueError("block length %d, header says %d" % (len(block), n))
                if (zlib.crc32(block) ^ 0xFFFFFFFF) != check:
                    raise ValueError("check mismatch in %s" % current["path"])
                current["data"] += block
                current["disks"].append(disk)
            elif tag == 3:
                d = current.pop("data")
                current["size"] = len(d)
                current["sha256"] = hashlib.sha256(d).hexdigest()
                result["files"].append(current)
                current = None
            elif tag == 4:
                done = True
            else:
                raise ValueError("unknown tag %d at %d of %s" % (tag, pos - 2, name))
        disk += 1
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
