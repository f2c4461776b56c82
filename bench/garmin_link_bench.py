#!/usr/bin/env python3
"""Measures bench/garmin_transfer and bench/live_track against a Garmin
device played on a pseudo-terminal (standard library only).

The device answers the host as a serial Garmin does: frames DLE id size data
checksum DLE ETX with DLE doubled, an ACK (6) for every packet it takes,
Product_Data (255) and the protocol array (253) for a Product_Rqst (254),
and for the command "transfer tracks" (10 with 6) a Records packet (27), one
D310 track header (99), POINTS D301 track points (34) and Xfer_Cmplt (12).
Whatever the host sends (records, headers, points) is acknowledged.

With --baud B the device paces its own bytes at B baud (10 bits a byte) and
takes the host's bytes only when they would have arrived at B baud; with
--baud 0 it answers at once. The paced line time is all bytes of both
directions (frames and acknowledgements) at B baud.

usage:
  garmin_link_bench.py BUILD_BENCH_DIR [--points N] [--baud B] [--work DIR]
      runs: receive and send tracks (paced and answering at once), a device
      going silent, resident memory growth (/usr/bin/time -v) and live_track
      on an NMEA stream; prints each command and its figures.
"""
import argparse
import math
import os
import select
import struct
import subprocess
import sys
import threading
import time
import tty

DLE, ETX = 0x10, 0x03
ACK, NAK = 6, 21
PROTOCOLS = [("P", 0), ("L", 1), ("A", 10), ("A", 100), ("D", 108), ("A", 201), ("D", 202),
             ("D", 108), ("D", 210), ("A", 301), ("D", 310), ("D", 301), ("A", 800), ("D", 800)]


def checksum(pid, data):
    return (256 - ((pid + len(data) + sum(data)) & 0xFF)) & 0xFF


def frame(pid, data):
    out = bytearray([DLE, pid])
    for b in bytes([len(data)]) + bytes(data) + bytes([checksum(pid, data)]):
        out.append(b)
        if b == DLE:
            out.append(DLE)
    out += bytes([DLE, ETX])
    return bytes(out)


class FrameReader:
    """Undoes the framing; yields (id, data) of frames with a good checksum."""

    def __init__(self):
        self.inside = False
        self.dle = False
        self.raw = bytearray()

    def feed(self, chunk):
        out = []
        for b in chunk:
            if not self.inside:
                if b == DLE:
                    self.inside, self.dle, self.raw = True, False, bytearray()
                continue
            if self.dle:
                self.dle = False
                if b == DLE:
                    self.raw.append(DLE)
                elif b == ETX:
                    self.inside = False
                    r = self.raw
                    if len(r) >= 3 and r[1] + 3 == len(r) and checksum(r[0], r[2:-1]) == r[-1]:
                        out.append((r[0], bytes(r[2:-1])))
                else:
                    self.inside = False
                continue
            if b == DLE and self.raw:
                self.dle = True
                continue
            self.raw.append(b)
        return out


def wait_until(due):
    """Sleeps to shortly before due, then spins: a plain sleep overshoots by
    a tenth of a millisecond or more, a lot next to a 3 ms frame."""
    left = due - time.monotonic()
    if left > 0.001:
        time.sleep(left - 0.001)
    while time.monotonic() < due:
        pass


def d301(lat, lon, t, new):
    semi = 2 ** 31 / 180.0
    return struct.pack("<iiIff?", int(lat * semi), int(lon * semi), t, 1.0e25, 1.0e25, new)


class Device(threading.Thread):
    """A Garmin on a pseudo-terminal; Path() is the name the host opens."""

    spin = False

    def __init__(self, baud, points, silent_after=-1):
        super().__init__(daemon=True)
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        self.per_byte = 10.0 / baud if baud else 0.0
        self.points = points
        self.silent_after = silent_after  # records sent before going silent
        self.silent = False
        self.reader = FrameReader()
        self.pending = []
        self.line_free = 0.0  # when the line has carried every byte so far
        self.device_bytes = 0
        self.host_bytes = 0
        self.last_byte = None  # time of the last byte the device wrote
        self.taken = {}
        self.stop = False

    def close(self):
        self.stop = True
        self.join(2)
        os.close(self.master)
        os.close(self.slave)

    def line_time(self, baud):
        return (self.device_bytes + self.host_bytes) * 10.0 / baud

    def write(self, data):
        if self.silent:
            return
        self.device_bytes += len(data)
        if not self.per_byte:
            os.write(self.master, data)
            self.last_byte = time.monotonic()
            return
        # The host can act on a frame only once its last byte is there: the
        # whole frame goes out when the line would have carried it.
        due = max(time.monotonic(), self.line_free) + len(data) * self.per_byte
        wait_until(due)
        os.write(self.master, data)
        self.line_free = due
        self.last_byte = time.monotonic()

    def next_packet(self, timeout):
        end = time.monotonic() + timeout
        while not self.pending and not self.stop:
            left = end - time.monotonic()
            if left <= 0:
                return None
            # Spinning spares the device the wake-up from a sleep, which on a
            # loaded machine is a good part of a 3 ms frame.
            ready, _, _ = select.select([self.master], [], [], 0 if self.spin else min(left, 0.1))
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # the host closed its side
                time.sleep(0.01)
                continue
            self.host_bytes += len(chunk)
            if self.per_byte:  # the bytes are there only once the line carried them
                arrival = max(time.monotonic(), self.line_free) + len(chunk) * self.per_byte
                self.line_free = arrival
                wait_until(arrival)
            self.pending += self.reader.feed(chunk)
        return self.pending.pop(0) if self.pending else None

    def send(self, pid, data):
        self.write(frame(pid, data))
        while True:
            packet = self.next_packet(3.0)
            if packet is None:
                return False
            if packet[0] == ACK:
                return len(packet[1]) > 0 and packet[1][0] == pid
            if packet[0] == NAK:
                return False
            self.take(packet)

    def take(self, packet):
        self.taken[packet[0]] = self.taken.get(packet[0], 0) + 1
        self.write(frame(ACK, struct.pack("<H", packet[0])))

    def send_record(self, pid, data, sent):
        if 0 <= self.silent_after <= sent:
            self.silent = True
            return False
        return self.send(pid, data)

    def serve_tracks(self):
        header = bytes([1, 4]) + b"Bench\0"
        records = self.points + 1
        if not self.send(27, struct.pack("<H", records)):
            return
        if not self.send_record(99, header, 0):
            return
        base = 1000000000
        for i in range(self.points):
            a = i * 0.0005
            point = d301(47.0 + 0.01 * math.sin(a), 8.0 + 0.01 * math.cos(a), base + i, i == 0)
            if not self.send_record(34, point, i + 1):
                return
        self.send(12, struct.pack("<H", 6))

    def run(self):
        while not self.stop:
            packet = self.next_packet(0.1)
            if packet is None or packet[0] in (ACK, NAK) or self.silent:
                continue
            self.take(packet)
            pid, data = packet
            if pid == 254:
                product = struct.pack("<Hh", 1000, 250) + b"Bench GPS\0"
                if self.send(255, product):
                    array = b"".join(struct.pack("<cH", t.encode(), n) for t, n in PROTOCOLS)
                    self.send(253, array)
            elif pid == 10 and len(data) == 2 and struct.unpack("<H", data)[0] == 6:
                self.serve_tracks()


def nmea(body):
    c = 0
    for ch in body:
        c ^= ord(ch)
    return ("$%s*%02X\r\n" % (body, c)).encode()


def show(cmd):
    print("$ " + " ".join(cmd), flush=True)


def transfer(tool, direction, baud, points, gpx, silent_after=-1):
    dev = Device(baud, points, silent_after)
    dev.start()
    cmd = [tool, dev.path, direction, "tracks", gpx]
    start = time.monotonic()
    proc = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    end = time.monotonic()
    dev.ended = end
    dev.close()
    return dev, cmd, proc, end - start


def parse_ms(out):
    # "records: N, X ms"
    try:
        parts = out.strip().split()
        return int(parts[1].rstrip(",")), int(parts[2])
    except (IndexError, ValueError):
        return None, None


def max_rss_kb(text):
    for line in text.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1])
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("bench_dir")
    ap.add_argument("--points", type=int, default=10000)
    ap.add_argument("--baud", type=int, default=115200)
    ap.add_argument("--work", default="/tmp/garmin_link_bench")
    ap.add_argument("--spin", action="store_true", help="the paced device polls the terminal without sleeping")
    args = ap.parse_args()
    Device.spin = args.spin
    tool = os.path.join(args.bench_dir, "garmin_transfer")
    live = os.path.join(args.bench_dir, "live_track")
    os.makedirs(args.work, exist_ok=True)
    gpx = os.path.join(args.work, "tracks.gpx")
    print("load average: %.2f %.2f %.2f on %d cores" % (os.getloadavg() + (os.cpu_count(),)))

    results = {}
    for direction in ("receive", "send"):
        for baud in (args.baud, 0):
            dev, cmd, proc, wall = transfer(tool, direction, baud, args.points, gpx)
            show(cmd)
            print("  device at %s baud; exit %d; %s%s" % (baud or "once", proc.returncode, proc.stdout.strip(),
                                                          proc.stderr.strip()))
            n, ms = parse_ms(proc.stdout)
            line = dev.line_time(args.baud)
            if direction == "send":
                print("  device took %d track headers and %d track points" % (dev.taken.get(99, 0), dev.taken.get(34, 0)))
            print("  bytes device %d host %d; line time at %d baud %.0f ms; wall %.0f ms"
                  % (dev.device_bytes, dev.host_bytes, args.baud, line * 1000, wall * 1000))
            results[(direction, baud)] = (ms, line, proc.returncode, n)
        (paced, line, rc1, n1), (once, _, rc2, _) = results[(direction, args.baud)], results[(direction, 0)]
        if rc1 == 0 and rc2 == 0 and paced is not None and once is not None:
            target = 1.15 if direction == "receive" else 1.2
            print("  %s %s points: paced %d ms, at once %d ms, line %.0f ms: raw %.3fx, less the at-once time %.3fx"
                  " (target <= %.2fx)" % (direction, n1, paced, once, line * 1000, paced / 1000.0 / line,
                                        (paced - once) / 1000.0 / line, target))

    # A device that goes silent half way through the download.
    dev, cmd, proc, wall = transfer(tool, "receive", args.baud, args.points, os.path.join(args.work, "silent.gpx"),
                                    silent_after=args.points // 2)
    show(cmd)
    print("  device silent after %d records; exit %d (%s); host ended %.2f s after the device's last byte"
          " (target: exit 1 within 3 s)" % (args.points // 2, proc.returncode, proc.stderr.strip(),
                                             dev.ended - dev.last_byte))

    # Resident memory: a 10-point transfer against the full one, answered at once.
    for direction in ("receive", "send"):
        rss = {}
        for points in (10, args.points):
            target_gpx = gpx if direction == "send" and points == args.points else os.path.join(args.work, "small.gpx")
            if direction == "send" and points == 10 and not os.path.exists(target_gpx):
                transfer(tool, "receive", 0, 10, target_gpx)
            dev = Device(0, points)
            dev.start()
            cmd = ["/usr/bin/time", "-v", tool, dev.path, direction, "tracks",
                   target_gpx if direction == "send" else os.path.join(args.work, "mem.gpx")]
            proc = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
            dev.close()
            show(cmd)
            rss[points] = max_rss_kb(proc.stderr)
            print("  exit %d; %s; max RSS %s kB" % (proc.returncode, proc.stdout.strip(), rss[points]))
        if rss[10] and rss[args.points]:
            print("  %s: resident memory grows %.1f MB from 10 to %d points (target < 20 MB)"
                  % (direction, (rss[args.points] - rss[10]) / 1024.0, args.points))
    live_nmea(live, args.work)
    return 0


def live_nmea(live, work):
    """An NMEA receiver sending RMC and GGA once a second, heading north-east."""
    master, slave = os.openpty()
    tty.setraw(slave)
    path = os.ttyname(slave)
    stop = threading.Event()

    def stream():
        i = 0
        while not stop.is_set():
            t = time.gmtime()
            hms = time.strftime("%H%M%S", t)
            lat, lon = 47.0 + i * 0.0001, 8.0 + i * 0.0001
            la = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
            lo = "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
            data = nmea("GPRMC,%s.00,A,%s,N,%s,E,10.0,45.0,%s,,," % (hms, la, lo, time.strftime("%d%m%y", t)))
            data += nmea("GPGGA,%s.00,%s,N,%s,E,1,07,1.0,500.0,M,48.0,M,," % (hms, la, lo))
            try:
                os.write(master, data)
            except OSError:
                pass
            i += 1
            stop.wait(1.0)

    thread = threading.Thread(target=stream, daemon=True)
    thread.start()
    log = os.path.join(work, "live")
    if os.path.exists(log + ".nmea.txt"):
        os.remove(log + ".nmea.txt")
    cmd = [live, path, "nmea", "3", log]
    start = time.monotonic()
    proc = subprocess.run(cmd, capture_output=True, text=True, timeout=60)
    wall = time.monotonic() - start
    stop.set()
    thread.join(2)
    os.close(master)
    os.close(slave)
    show(cmd)
    lines = proc.stdout.splitlines()
    print("  exit %d in %.2f s; %d lines (one per 200 ms once fixed)%s" % (
        proc.returncode, wall, len(lines), "; " + proc.stderr.strip() if proc.stderr.strip() else ""))
    for line in lines[:2] + (["..."] if len(lines) > 3 else []) + lines[-1:]:
        print("    " + line)
    if os.path.exists(log + ".nmea.txt"):
        with open(log + ".nmea.txt") as f:
            logged = f.read().splitlines()
        print("  log %s.nmea.txt: %d lines, first %s" % (log, len(logged), logged[:1]))


if __name__ == "__main__":
    sys.exit(main())
