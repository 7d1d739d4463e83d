#!/usr/bin/env python3
"""The yardstick for the CLI figures: a Windows 7 thumbnail cache or index listed to JSON the way
an examiner would script it - the whole file read, struct.unpack_from over it, one dict a row,
one json.dumps at the end (the whole text made at once, which is faster than json.dump's
piecewise writing). No project code, no third-party module.

py_list.py FILE   (thumbcache_NNN.db, or thumbcache_idx.db with its caches beside it)
"""
import json
import os
import struct
import sys

SIZES = ["32", "96", "256", "1024", "sr"]


def cache_entries(data):
    """Yields (offset, hash, name, data offset, data size) for every entry of a Windows 7 cache."""
    pos = struct.unpack_from("<I", data, 12)[0]
    end = len(data)
    while pos + 48 <= end and data[pos:pos + 4] == b"CMMM":
        size, = struct.unpack_from("<I", data, pos + 4)
        h, = struct.unpack_from("<Q", data, pos + 8)
        name_len, pad_len, data_size = struct.unpack_from("<III", data, pos + 16)
        name = data[pos + 48:pos + 48 + name_len].decode("utf-16-le", "replace")
        yield pos, h, name, pos + 48 + name_len + pad_len, data_size
        if size < 48:
            break
        pos += size


def list_cache(path):
    with open(path, "rb") as f:
        data = f.read()
    rows = []
    for n, (pos, h, name, start, size) in enumerate(cache_entries(data), 1):
        rows.append({"number": str(n), "name": name, "entryHash": data[pos + 8:pos + 16].hex().upper(), "headerOffset": pos,
                     "startOffset": start, "dataSize": size})
    return rows


def list_index(path):
    folder = os.path.dirname(path)
    with open(path, "rb") as f:
        data = f.read()
    caches = {}
    for size in SIZES:
        p = os.path.join(folder, "thumbcache_%s.db" % size)
        if os.path.exists(p):
            with open(p, "rb") as f:
                caches[size] = f.read()
    slots, = struct.unpack_from("<I", data, 16)
    rows = []
    pos = 24
    for _ in range(slots):
        if pos + 32 > len(data):
            break
        h, flags = struct.unpack_from("<QI", data, pos)
        offsets = struct.unpack_from("<5I", data, pos + 12)
        pos += 32
        if h == 0 or flags == 0:
            continue
        sizes = []
        for size, off in zip(SIZES, offsets):
            if off == 0 or off == 0xFFFFFFFF:
                continue
            entry = {}
            cache = caches.get(size)
            if cache is not None and off + 48 <= len(cache) and cache[off:off + 4] == b"CMMM":
                name_len, pad_len, data_size = struct.unpack_from("<III", cache, off + 16)
                entry = {"entryName": cache[off + 48:off + 48 + name_len].decode("utf-16-le", "replace"),
                         "dataOffset": off + 48 + name_len + pad_len, "dataSize": data_size}
            sizes.append({"size": size, "offset": off, "entry": entry})
        rows.append({"number": str(len(rows) + 1), "name": " ".join(s["size"] for s in sizes),
                     "entryHash": data[pos - 32:pos - 24].hex().upper(), "flags": flags, "sizes": sizes})
    return rows


def main():
    path = sys.argv[1]
    rows = list_index(path) if os.path.basename(path).lower().endswith("_idx.db") else list_cache(path)
    sys.stdout.write(json.dumps({"path": path, "rows": rows}, indent=4))
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
