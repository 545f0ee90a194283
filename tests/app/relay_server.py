#!/usr/bin/env python3
"""A small collaboration relay for the interface tests.

Listens on 127.0.0.1 (the port given as argv[2], or a free one; the port is
printed on the first line of stdout),
forwards every 191 frame to every client, the sender included, and appends
each 190 and 191 frame it reads to the log file named by argv[1] as
"<tag> <hex of the whole frame>". Each 190 greeting is announced to the
other clients as the user-attach command the client evaluates, and the
greeting client is told of the users greeted before it, so that two
windows on one relay each show the other user. A test client playing a hostile peer may
send tag 255, a 4-byte little-endian count and that many bytes: the bytes
are forwarded verbatim to every other client (a frame as a broken or
hostile peer would write it)."""
import socket
import struct
import sys
import threading

log = open(sys.argv[1], "a", buffering=1)
lock = threading.Lock()
clients = []
names = {}  # client -> the name it greeted with
# The user-attach command, state 1. The relay knows no user's floor, elevation
# or camera: -1 names none (0 would name a real element, which the other
# clients would then refuse to delete as that user's).
ATTACH = "(ربط_مستخدم \"%s\" 1 -1 -1 -1)"


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        try:
            part = conn.recv(n - len(data))
        except OSError:  # a client gone with bytes unread resets the connection
            return None
        if not part:
            return None
        data += part
    return data


def send_to(targets, data):
    for c in targets:
        try:
            c.sendall(data)
        except OSError:
            pass


def attach_frame(name):
    """The 191 frame announcing the user `name` (UTF-8 bytes), or None when
    the name cannot stand in the command's string."""
    if not name or len(name) > 255 or any(b < 32 or b == 127 for b in name):
        return None
    try:
        text = name.decode("utf-8")
    except UnicodeDecodeError:
        return None
    quoted = text.replace("\\", "\\\\").replace('"', '\\"')
    payload = (ATTACH % quoted).encode("utf-8") + b"\0"
    return bytes([191]) + struct.pack("<i", len(payload)) + payload


def greet(conn, payload):
    name = payload.split(b"\0", 1)[0]
    with lock:
        frame = attach_frame(name)
        if frame is not None:
            send_to([c for c in clients if c is not conn], frame)
        for other, known in list(names.items()):
            if other is not conn and other in clients:
                earlier = attach_frame(known)
                if earlier is not None:
                    send_to([conn], earlier)
        names[conn] = name


def serve(conn):
    try:
        while True:
            tag = read_exact(conn, 1)
            if tag is None:
                break
            header = read_exact(conn, 4)
            if header is None:
                break
            if tag[0] == 255:
                raw = read_exact(conn, struct.unpack("<I", header)[0])
                if raw is None:
                    break
                with lock:
                    send_to([c for c in clients if c is not conn], raw)
                continue
            n = struct.unpack("<i", header)[0]
            if n < 0 or n > (1 << 20):
                break
            payload = read_exact(conn, n)
            if payload is None:
                break
            frame = tag + header + payload
            log.write("%d %s\n" % (tag[0], frame.hex()))
            if tag[0] == 191:
                with lock:
                    send_to(list(clients), frame)
            elif tag[0] == 190:
                greet(conn, payload)
    finally:
        with lock:
            if conn in clients:
                clients.remove(conn)
            names.pop(conn, None)
        conn.close()


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", int(sys.argv[2]) if len(sys.argv) > 2 else 0))
    server.listen(8)
    print(server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        with lock:
            clients.append(conn)
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
