#!/usr/bin/env python3
"""Seeds for the level fuzz target from Freedoom's level files: for each of a few levels a
small level file holding the palette, the level (renamed E1M1, the name the target imports),
TEXTURE1, PNAMES and the patches of its first textures.
   freedoom_levels.py WAD_FOLDER OUT_FOLDER"""
import struct
import sys
from pathlib import Path

# The level lumps the importer reads (the others only make the inputs slower to fuzz).
LEVEL_LUMPS = {b"THINGS", b"LINEDEFS", b"SIDEDEFS", b"VERTEXES", b"SECTORS"}
OTHER_LEVEL_LUMPS = {b"SEGS", b"SSECTORS", b"NODES", b"REJECT", b"BLOCKMAP", b"BEHAVIOR", b"SCRIPTS"}


def lumps(path):
    data = path.read_bytes()
    count, offset = struct.unpack_from("<ii", data, 4)
    for i in range(count):
        pos, size, name = struct.unpack_from("<ii8s", data, offset + 16 * i)
        yield name.rstrip(b"\0"), data[pos:pos + size]


def write_wad(path, entries):
    body, directory = b"", b""
    for name, data in entries:
        directory += struct.pack("<ii8s", 12 + len(body), len(data), name)
        body += data
    path.write_bytes(b"PWAD" + struct.pack("<ii", len(entries), 12 + len(body)) + body + directory)


def main():
    source, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for wad, levels in (("freedoom1.wad", [b"E1M1", b"E1M2", b"E1M3"]), ("freedoom2.wad", [b"MAP01", b"MAP02"])):
        if not (source / wad).exists():
            continue
        all_lumps = list(lumps(source / wad))
        by_name = {}
        for name, data in all_lumps:
            by_name.setdefault(name, data)
        texture1, pnames = by_name.get(b"TEXTURE1", b""), by_name.get(b"PNAMES", b"")
        patches = []
        if len(pnames) >= 4:
            for k in range(min(struct.unpack_from("<i", pnames)[0], 8)):
                name = pnames[4 + 8 * k:12 + 8 * k].rstrip(b"\0").upper()
                if name in by_name:
                    patches.append((name, by_name[name]))
        for level in levels:
            names = [n for n, _ in all_lumps]
            if level not in names:
                continue
            at = names.index(level)
            entries = [(b"PLAYPAL", by_name.get(b"PLAYPAL", b"")[:768]), (b"E1M1", b"")]
            for name, data in all_lumps[at + 1:]:
                if name in OTHER_LEVEL_LUMPS:
                    continue
                if name not in LEVEL_LUMPS:
                    break
                entries.append((name, data))
            entries += [(b"TEXTURE1", texture1), (b"PNAMES", pnames)] + patches
            write_wad(out / ("freedoom-" + level.decode().lower() + ".wad"), entries)


main()
