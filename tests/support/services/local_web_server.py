#!/usr/bin/env python3
"""A small web server for the tests of the web clients, on 127.0.0.1 only.

Started by a test (through tests/support/services/LocalWebServer.h), it
listens on a free port, prints "PORT <n>" as its first line and serves until
its standard input closes or it is killed.

    local_web_server.py --routes FILE --log FILE [--tls CERT KEY]

Answers come from the routes file, which the server reads anew for every
request, so a test may change them while the server runs. One route a line,
tab-separated, every text field as hexadecimal bytes (empty for none):

    target  status  body  headers  delay_ms  chunk_size  chunk_delay_ms  redirect  repeat

target is the request target to answer (path and query, "/srtm3?lat=..."),
or a prefix of it when it ends in "*"; a lone "*" answers everything. The
first matching line wins; without one the answer is 404. For a request in
absolute form (sent to the server as a proxy) the target is the URL's path
and query: the server answers as the proxy and the origin at once.
headers is "Name: value" lines joined by CR LF. delay_ms waits before the
status line; chunk_size > 0 sends the body that many bytes at a time with
chunk_delay_ms between the pieces (1-byte or throttled bodies); a non-empty
redirect answers with the status (301 unless given as 3xx) and Location;
repeat > 1 sends the body that many times over (large bodies).

Each request is logged as one line, appended and flushed before it is
answered:

    start_ms  method  target  headers

start_ms is a monotonic clock in milliseconds (with fractions) read when the
request line arrived; target is as the client sent it (absolute for a
proxy request); headers is the hexadecimal of the header lines joined by
CR LF.

With --tls the server speaks HTTPS only, with the given certificate and key
(tests/support/services/cert: a self-signed certificate for 127.0.0.1).
"""

import argparse
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse


def unhex(text):
    return bytes.fromhex(text) if text else b""


def load_routes(path):
    routes = []
    try:
        with open(path, "r", encoding="ascii") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line:
                    continue
                fields = line.split("\t")
                fields += [""] * (9 - len(fields))
                routes.append({
                    "target": unhex(fields[0]).decode("utf-8"),
                    "status": int(fields[1] or "200"),
                    "body": unhex(fields[2]),
                    "headers": unhex(fields[3]).decode("utf-8"),
                    "delay_ms": int(fields[4] or "0"),
                    "chunk_size": int(fields[5] or "0"),
                    "chunk_delay_ms": int(fields[6] or "0"),
                    "redirect": unhex(fields[7]).decode("utf-8"),
                    "repeat": max(1, int(fields[8] or "1")),
                })
    except FileNotFoundError:
        pass
    return routes


def find_route(routes, target):
    for route in routes:
        pattern = route["target"]
        if pattern.endswith("*"):
            if target.startswith(pattern[:-1]):
                return route
        elif target == pattern:
            return route
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LocalWebServer/1"

    def log_message(self, format, *args):
        pass

    def handle_one_request(self):
        # The time the request line arrives, before its headers are read.
        self.start_ms = None
        try:
            self.raw_requestline = self.rfile.readline(65537)
            self.start_ms = time.monotonic() * 1000.0
            if not self.raw_requestline:
                self.close_connection = True
                return
            if not self.parse_request():
                return
            self.answer()
            self.wfile.flush()
        except (ConnectionError, TimeoutError, ssl.SSLError):
            self.close_connection = True

    def answer(self):
        header_text = "\r\n".join(f"{k}: {v}" for k, v in self.headers.items())
        with self.server.log_lock:
            with open(self.server.log_path, "a", encoding="ascii") as log:
                log.write(f"{self.start_ms:.3f}\t{self.command}\t{self.path}\t{header_text.encode('utf-8').hex()}\n")
                log.flush()
        target = self.path
        if "://" in target.split("?", 1)[0]:
            parts = urllib.parse.urlsplit(target)
            target = parts.path or "/"
            if parts.query:
                target += "?" + parts.query
        route = find_route(load_routes(self.server.routes_path), target)
        if route is None:
            route = {"status": 404, "body": b"not found", "headers": "", "delay_ms": 0,
                     "chunk_size": 0, "chunk_delay_ms": 0, "redirect": "", "repeat": 1}
        if route["delay_ms"]:
            time.sleep(route["delay_ms"] / 1000.0)
        status = route["status"]
        body = route["body"] * route["repeat"]
        self.send_response_only(status)
        if route["redirect"]:
            if not 300 <= status < 400:
                status = 301
            self.send_header("Location", route["redirect"])
        for line in route["headers"].split("\r\n"):
            if ":" in line:
                name, value = line.split(":", 1)
                self.send_header(name.strip(), value.strip())
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command == "HEAD":
            return
        size = route["chunk_size"]
        if size <= 0:
            self.wfile.write(body)
            return
        for i in range(0, len(body), size):
            self.wfile.write(body[i:i + size])
            self.wfile.flush()
            if route["chunk_delay_ms"] and i + size < len(body):
                time.sleep(route["chunk_delay_ms"] / 1000.0)

    def do_GET(self):
        pass  # answered in handle_one_request

    do_HEAD = do_GET
    do_POST = do_GET


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.routes_path = args.routes
    server.log_path = args.log
    server.log_lock = threading.Lock()
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    open(args.log, "a").close()
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    sys.stdout.write(f"PORT {server.server_address[1]}\n")
    sys.stdout.flush()
    # Serve until the test closes our standard input (or ends).
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass
    server.shutdown()


if __name__ == "__main__":
    main()
