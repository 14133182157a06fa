#!/usr/bin/python3
"""A calendar server gone bad, for the tests: a proxy in front of a real one that misbehaves as its mode
file says, a listener that only keeps what reaches it, and a raw PUT.

    hostile_caldav.py proxy UPSTREAM MODEFILE LOG        forwards to UPSTREAM; prints its port, then serves
    hostile_caldav.py catch LOG ADDRESS CHALLENGE        on ADDRESS (127.0.0.2): answers 401 with a Basic
                                                         challenge (CHALLENGE "yes") or an empty 207;
                                                         prints its port, then serves
    hostile_caldav.py put URL USER PASSWORD < entry.ics  one PUT of the bytes as they are; prints the status

The proxy listens on 127.0.0.1. Its mode is the mode file's first line, read at each request:

    pass                  every request goes to the server as it came
    redirect CODE URL     every request is answered CODE, to URL followed by the request's path
    endless [MB]          a REPORT is answered 207 with a chunked body that never ends, or that ends
                          after about MB megabytes
    truncated             each sync-collection answer also says the collection is cut short (507), with a
                          new sync token each time
    cut-listing           the sync token is refused (valid-sync-token), and a listing of the collection
                          names only its first member, with the collection cut short (507)
    refuse-writes         every PUT and DELETE is answered 412

LOG gets one JSON line per request that reaches the process: its method, path, whether it carried
credentials, and the size of its body.
"""
import http.client
import http.server
import json
import re
import sys
import threading
import urllib.parse

TOKEN_SUFFIX = re.compile(rb"#\d+(?=</)")


class Log:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def write(self, handler, body):
        line = {"method": handler.command, "path": handler.path,
                "authorization": "Authorization" in handler.headers, "size": len(body)}
        with self.lock, open(self.path, "a", encoding="utf-8") as log:
            log.write(json.dumps(line) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_any(self):
        body = self.body()
        self.server.log.write(self, body)
        self.serve(body)

    do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = do_OPTIONS = do_MKCALENDAR = do_any
    do_HEAD = do_POST = do_PROPPATCH = do_any


class Catcher(Handler):
    def serve(self, body):
        if self.server.challenge:
            self.answer(401, b"", [("WWW-Authenticate", 'Basic realm="ailleurs"')])
        else:
            self.answer(207, b'<?xml version="1.0"?><multistatus xmlns="DAV:"/>',
                        [("Content-Type", "application/xml; charset=utf-8")])


class Proxy(Handler):
    def mode(self):
        try:
            with open(self.server.mode_file, encoding="utf-8") as mode:
                return (mode.readline().split() or ["pass"])
        except OSError:
            return ["pass"]

    def serve(self, body):
        mode = self.mode()
        if mode[0] == "redirect":
            self.answer(int(mode[1]), b"", [("Location", mode[2].rstrip("/") + self.path)])
            return
        if mode[0] == "refuse-writes" and self.command in ("PUT", "DELETE"):
            self.answer(412)
            return
        sync = self.command == "REPORT" and b"sync-collection" in body
        if mode[0] == "endless" and self.command == "REPORT":
            self.endless(int(mode[1]) * 1048576 if len(mode) > 1 else None)
            return
        if mode[0] == "cut-listing" and sync:
            self.answer(403, b'<?xml version="1.0"?><error xmlns="DAV:"><valid-sync-token/></error>',
                        [("Content-Type", "application/xml; charset=utf-8")])
            return
        if mode[0] == "truncated":
            body = TOKEN_SUFFIX.sub(b"", body)
        status, headers, answer = self.forward(body)
        if mode[0] == "truncated" and sync and status == 207:
            answer = self.cut_short(answer, new_token=True)
        if mode[0] == "cut-listing" and self.command == "PROPFIND" and self.headers.get("Depth") == "1":
            answer = self.cut_short(self.first_member_only(answer), new_token=False)
        self.answer(status, answer, headers)

    def forward(self, body):
        upstream = urllib.parse.urlsplit(self.server.upstream)
        connection = http.client.HTTPConnection(upstream.hostname, upstream.port, timeout=30)
        headers = {name: value for name, value in self.headers.items()
                   if name.lower() not in ("host", "connection", "content-length", "accept-encoding")}
        connection.request(self.command, self.path, body=body, headers=headers)
        response = connection.getresponse()
        answer = response.read()
        kept = [(name, value) for name, value in response.getheaders()
                if name.lower() not in ("content-length", "transfer-encoding", "connection")]
        connection.close()
        return response.status, kept, answer

    def cut_short(self, answer, new_token):
        with self.server.lock:
            self.server.pages += 1
            page = self.server.pages
        end = re.search(rb"</([\w-]+:)?multistatus>", answer)
        if not end:
            return answer
        prefix = end.group(1) or b""
        cut = (b"<%sresponse><%shref>%s</%shref><%sstatus>HTTP/1.1 507 Insufficient Storage</%sstatus>"
               b"</%sresponse>" % (prefix, prefix, self.path.encode(), prefix, prefix, prefix, prefix))
        answer = answer[:end.start()] + cut + answer[end.start():]
        if new_token:
            answer = re.sub(rb"(<([\w-]+:)?sync-token>[^<]*)(</)",
                            lambda found: found.group(1) + b"#%d" % page + found.group(3), answer)
        return answer

    def first_member_only(self, answer):
        # The collection's own response, then its first member: every other member goes.
        responses = list(re.finditer(rb"<([\w-]+:)?response>.*?</([\w-]+:)?response>", answer, re.S))
        def href(found):
            named = re.search(rb"<(?:[\w-]+:)?href>([^<]*)</", found.group(0))
            path = urllib.parse.urlsplit(named.group(1).decode()).path if named else ""
            return urllib.parse.unquote(path).rstrip("/")
        own = [found for found in responses if href(found) == urllib.parse.unquote(self.path).rstrip("/")]
        members = [found for found in responses if found not in own]
        kept = own[:1] + members[:1]
        if not responses:
            return answer
        start, end = responses[0].start(), responses[-1].end()
        return answer[:start] + b"".join(found.group(0) for found in kept) + answer[end:]

    def endless(self, size=None):
        self.send_response(207)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        chunk = b'<?xml version="1.0"?><multistatus xmlns="DAV:">' + b"<!-- " + b"x" * 65536 + b" -->"
        try:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            sent = len(chunk)
            filler = b"<!-- " + b"x" * 1048576 + b" -->"
            while size is None or sent < size:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(filler), filler))
                sent += len(filler)
            end = b"</multistatus>"
            self.wfile.write(b"%x\r\n%s\r\n0\r\n\r\n" % (len(end), end))
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True


def serve(handler, address, setup):
    server = http.server.ThreadingHTTPServer((address, 0), handler)
    server.daemon_threads = True
    server.lock = threading.Lock()
    setup(server)
    print(server.server_address[1], flush=True)
    server.serve_forever()


def put(url, user, password):
    parts = urllib.parse.urlsplit(url)
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    headers = {"Content-Type": "text/calendar; charset=utf-8"}
    if user:
        import base64
        headers["Authorization"] = "Basic " + base64.b64encode(
            ("%s:%s" % (user, password)).encode()).decode()
    connection.request("PUT", parts.path, body=sys.stdin.buffer.read(), headers=headers)
    print(connection.getresponse().status)


def main():
    command = sys.argv[1]
    if command == "proxy":
        upstream, mode_file, log = sys.argv[2:5]

        def setup(server):
            server.upstream, server.mode_file, server.log, server.pages = upstream, mode_file, Log(log), 0
        serve(Proxy, "127.0.0.1", setup)
    elif command == "catch":
        log, address, challenge = sys.argv[2:5]

        def setup(server):
            server.log, server.challenge = Log(log), challenge == "yes"
        serve(Catcher, address, setup)
    elif command == "put":
        put(*sys.argv[2:5])
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
