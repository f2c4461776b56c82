#!/usr/bin/env python3
"""Writes the byte-made FIT test files into tests/fit/data/.

Each file shows one way a FIT file can be laid out or damaged, byte by byte,
without any FIT library: compressed timestamps, big-endian definitions,
two files in one stream, longer headers, a wrong CRC, a cut file, field types
that differ from the profile's, developer fields and packed fields; and files
as devices write them: a locations file, whose messages the published
profile does not describe, and a camera's activity in device seconds.

Usage: make_fit_cases.py [--check]   --check compares instead of writing.
"""

import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "tests", "fit", "data")

CRC_TABLE = [0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
             0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400]


def crc16(data, crc=0):
    for byte in data:
        for nibble in (byte & 0xF, byte >> 4):
            t = CRC_TABLE[crc & 0xF]
            crc = (crc >> 4) & 0x0FFF
            crc = crc ^ t ^ CRC_TABLE[nibble]
    return crc


def header(size, data_size, version=0x20):
    head = struct.pack("<BBHI4s", size, version, 2178, data_size, b".FIT")
    if size >= 14:
        head += struct.pack("<H", crc16(head))
        head += bytes(range(1, size - 13))
    else:
        head += bytes(range(1, size - 11))
    return head


def fit_file(records, header_size=14, version=0x20):
    data = b"".join(records)
    body = header(header_size, len(data), version) + data
    return body + struct.pack("<H", crc16(body))


def definition(local, mesg_num, fields, big_endian=False, dev_fields=None):
    """fields: (number, size, base type); dev_fields: (number, size, developer)."""
    head = 0x40 | local | (0x20 if dev_fields else 0)
    out = struct.pack(">BBBHB" if big_endian else "<BBBHB", head, 0, 1 if big_endian else 0,
                      mesg_num, len(fields))
    for num, size, base in fields:
        out += bytes([num, size, base])
    if dev_fields:
        out += bytes([len(dev_fields)])
        for num, size, dev in dev_fields:
            out += bytes([num, size, dev])
    return out


def data(local, payload):
    return bytes([local]) + payload


def compressed(local, offset, payload):
    return bytes([0x80 | (local << 5) | (offset & 0x1F)]) + payload


UINT8, UINT16, UINT32, SINT32, STRING, BYTE, ENUM = 0x02, 0x84, 0x86, 0x85, 0x07, 0x0D, 0x00

FILE_ID = definition(0, 0, [(0, 1, ENUM), (1, 2, UINT16), (4, 4, UINT32)])


def file_id(kind=4):
    return data(0, struct.pack("<BHI", kind, 1, 1000))


def record_def(local=1):
    # timestamp, position, altitude, heart rate
    return definition(local, 20, [(253, 4, UINT32), (0, 4, SINT32), (1, 4, SINT32),
                                  (2, 2, UINT16), (3, 1, UINT8)])


def record(local, t, lat, lon, alt_raw, hr):
    return data(local, struct.pack("<IiiHB", t, lat, lon, alt_raw, hr))


def activity_records():
    out = [FILE_ID, file_id(), record_def()]
    for i in range(6):
        out.append(record(1, 1000 + i, 600000000 + 1000 * i, 100000000 - 500 * i,
                          2500 + 5 * i, 100 + i))
    return out


def cases():
    files = {}
    files["plain.fit"] = fit_file(activity_records())

    # Timestamp 1000 (low five bits 8), then offsets 10 and 2: 1002, 1026.
    hr_def = definition(0, 20, [(3, 1, UINT8)])
    ts_def = definition(1, 20, [(253, 4, UINT32), (3, 1, UINT8)])
    files["compressed_timestamps.fit"] = fit_file([
        ts_def, data(1, struct.pack("<IB", 1000, 90)),
        hr_def, compressed(0, 10, bytes([91])), compressed(0, 2, bytes([92])),
    ])

    # Big-endian: power 0x01 0x02 is 258, a one-byte field is unchanged,
    # and the message number is big-endian too.
    files["big_endian.fit"] = fit_file([
        definition(0, 20, [(253, 4, UINT32), (7, 2, UINT16), (3, 1, UINT8)], big_endian=True),
        data(0, struct.pack(">IHB", 1000, 258, 77)),
    ])

    # Two files; the second one's record uses the first one's definition.
    first = fit_file([FILE_ID, file_id(), record_def(), record(1, 1000, 1, 2, 2500, 100)])
    second = fit_file([record(1, 1001, 3, 4, 2505, 101)])
    files["chained.fit"] = first + second

    files["header13.fit"] = fit_file(activity_records(), header_size=13)
    files["header20.fit"] = fit_file(activity_records(), header_size=20)
    files["header12.fit"] = fit_file(activity_records(), header_size=12)

    bad = bytearray(fit_file(activity_records()))
    bad[-1] ^= 0x55
    files["bad_crc.fit"] = bytes(bad)

    whole = fit_file(activity_records())
    files["cut.fit"] = whole[: len(whole) - 20]

    # heart_rate declared uint16 where the profile says uint8: dropped;
    # power declared uint8 where the profile says uint16: read as uint8.
    files["type_mismatch.fit"] = fit_file([
        definition(0, 20, [(253, 4, UINT32), (3, 2, UINT16), (7, 1, UINT8)]),
        data(0, struct.pack("<IHB", 1000, 120, 200)),
    ])

    # A developer with two described fields, and a field nobody described.
    dev_id = definition(0, 207, [(1, 16, BYTE), (3, 1, UINT8)])
    desc = definition(1, 206, [(0, 1, UINT8), (1, 1, UINT8), (2, 1, UINT8),
                               (3, 8, STRING), (8, 4, STRING)])
    dev_rec = definition(2, 20, [(253, 4, UINT32)],
                         dev_fields=[(0, 2, 0), (1, 1, 0), (9, 1, 5)])
    files["developer.fit"] = fit_file([
        dev_id, data(0, bytes(range(16)) + bytes([0])),
        desc, data(1, bytes([0, 0, UINT16]) + b"Power2\0\0" + b"W\0\0\0"),
        data(1, bytes([0, 1, UINT8]) + b"Mood\0\0\0\0" + b"\0\0\0\0"),
        dev_rec, data(2, struct.pack("<IHBB", 1000, 321, 7, 9)),
        data(2, struct.pack("<IHBB", 1001, 322, 8, 10)),
    ])

    # compressed_speed_distance: 12 bits speed (1/100 m/s), 12 bits distance
    # (1/16 m, accumulated); the distance counter wraps after 4096.
    csd_def = definition(0, 20, [(253, 4, UINT32), (8, 3, BYTE)])

    def csd(t, speed, distance):
        packed = speed | (distance << 12)
        return data(0, struct.pack("<I", t) + packed.to_bytes(3, "little"))

    files["components.fit"] = fit_file([
        csd_def, csd(1000, 250, 4000), csd(1001, 260, 100), csd(1002, 270, 200),
    ])

    # A locations file (file_id type 8): two waypoints in location messages
    # (global 29), which the published profile leaves out: timestamp, name,
    # latitude and longitude.
    location_def = definition(1, 29, [(253, 4, UINT32), (0, 16, STRING), (1, 4, SINT32),
                                      (2, 4, SINT32)])

    def location(name, lat, lon):
        return data(1, struct.pack("<I16sii", 900000000, name, lat, lon))

    files["locations.fit"] = fit_file([
        FILE_ID, file_id(8), location_def,
        location(b"Hut", 560000000, 95000000), location(b"Lake", 560100000, 95100000),
    ])

    # An action camera's activity: its times count seconds since it was
    # switched on. The timestamp_correlation (global 162) after the first
    # two records ties device second 67 to 2017-06-28T02:34:11Z (FIT
    # 867551651); the session started at device second 2.
    correlation_def = definition(2, 162, [(253, 4, UINT32), (1, 4, UINT32)])
    session_def = definition(3, 18, [(253, 4, UINT32), (2, 4, UINT32)])
    activity_def = definition(4, 34, [(253, 4, UINT32)])
    camera = [FILE_ID, file_id(4), record_def()]
    camera += [record(1, 65 + i, 600000000 + 1000 * i, 100000000, 2500, 100) for i in range(2)]
    camera += [correlation_def, data(2, struct.pack("<II", 867551651, 67))]
    camera += [record(1, 67 + i, 600002000 + 1000 * i, 100000000, 2500, 100) for i in range(3)]
    camera += [session_def, data(3, struct.pack("<II", 70, 2)),
               activity_def, data(4, struct.pack("<I", 70))]
    files["camera.fit"] = fit_file(camera)
    return files


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, content in sorted(cases().items()):
        path = os.path.join(OUT, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != content:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(content)
    if stale:
        print("out of date: " + ", ".join(stale) + " (run tools/fit/make_fit_cases.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
