# A server page for the form-post tests: listens on a loopback port (argv[2],
# or a free one), prints it, and for each connection records the raw request bytes in
# <prefix>.<n> and answers by the request path:
#   /page       a short HTML reply, sent in many small pieces
#   /big        a reply of 3 MB
#   /headless   a reply without a blank line after the headers
#   /silent     reads the request and never answers (keeps the socket open)
#   /stall      the headers and the start of a page, then nothing more (the
#               socket kept open)
#   /drip       the headers, then one byte of the page every 0.3 s for a
#               minute, each well within the client's time-out
#   /cut        a Content-Length of 100000, ten bytes of body, then a clean close
#   /reset      the same ten bytes, then a reset (RST) instead of a close
#   /sized      a Content-Length and as many bytes of body, then a clean close
import socket, struct, sys, threading, time

prefix = sys.argv[1]
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[2]) if len(sys.argv) > 2 else 0))
server.listen(8)
sys.stdout.write("%d\n" % server.getsockname()[1])
sys.stdout.flush()
sys.stdout = open("/dev/null", "w")
def serve(conn, n):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            break
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    with open("%s.%d" % (prefix, n), "wb") as f:
        f.write(head + b"\r\n\r\n" + body)
    path = head.split(b" ")[1].split(b"?")[0] if b" " in head else b""
    if path == b"/silent":
        time.sleep(30)
    elif path == b"/big":
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + b"x" * (3 * 1024 * 1024))
    elif path == b"/headless":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-type: text/html\r\n")
    elif path == b"/stall":
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n<html><body>Wall \xd8\xac")
        time.sleep(30)
    elif path in (b"/cut", b"/reset"):
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n0123456789")
        if path == b"/reset":
            # Linger on with a time of 0: the close sends a reset, no FIN.
            time.sleep(0.2)
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            conn.close()
            return
    elif path == b"/sized":
        page = b"<html><body>sized</body></html>"
        conn.sendall(b"HTTP/1.0 200 OK\r\ncontent-length:  %d \r\n\r\n" % len(page) + page)
    elif path == b"/drip":
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n")
        try:
            for i in range(200):
                time.sleep(0.3)
                conn.sendall(b"d")
        except OSError:
            pass  # the client gave up: that is what the test wants
    else:
        reply = ("HTTP/1.0 200 OK\r\nContent-type: text/html; charset=utf-8\r\n\r\n"
                 "<html><body>Wall \u062c\u062f\u0627\u0631 " + "y" * 5000 + "</body></html>").encode()
        for i in range(0, len(reply), 700):
            conn.sendall(reply[i:i + 700])
            time.sleep(0.002)
    try:
        conn.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    conn.close()


n = 0
while True:
    conn, _ = server.accept()
    threading.Thread(target=serve, args=(conn, n), daemon=True).start()
    n += 1
