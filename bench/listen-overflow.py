#!/usr/bin/env python3
"""A plain-socket reference for what a full listen queue does on Linux.

A listener with Kestrova's backlog of five accepts slowly; fifty clients on
127.0.0.10 to 127.0.0.59 connect at once and send one short message, byte by
byte or whole, as soon as connect() returns. With the queue full the kernel
answers with SYN cookies, and a connection completed from a cookie after its
first data segment was dropped can start past those bytes: the listener then
reads the message without its first byte, or not at all. Compare
`nstat -az TcpExtListenOverflows TcpExtSyncookiesSent` before and after.

    bench/listen-overflow.py [port] [seconds per accept]
"""
import socket
import sys
import threading
import time

PORT = int(sys.argv[1]) if len(sys.argv) > 1 else 47123
ACCEPT_DELAY = float(sys.argv[2]) if len(sys.argv) > 2 else 0.02
CLIENTS = 50
LISTENER = "127.0.0.2"

received = {}
sent = {}


def serve(listener):
    connections = []
    deadline = time.time() + 30
    listener.settimeout(1)
    while len(connections) < CLIENTS and time.time() < deadline:
        try:
            connections.append(listener.accept())
        except socket.timeout:
            continue
        time.sleep(ACCEPT_DELAY)
    for connection, (address, _) in connections:
        connection.settimeout(10)
        data = b""
        while not data.endswith(b"\0"):
            piece = connection.recv(4096)
            if not piece:
                break
            data += piece
        received[address] = data


def client(index):
    address = "127.0.0.%d" % (10 + index)
    message = ("p%dc0m0 hello" % index).encode() + b"\0"
    sent[address] = message
    with socket.socket() as sock:
        sock.bind((address, 0))
        sock.connect((LISTENER, PORT))
        if index % 2:
            for byte in message:
                sock.send(bytes([byte]))
                time.sleep(0.002)
        else:
            sock.send(message)
        time.sleep(15)


def main():
    with socket.socket() as listener:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((LISTENER, PORT))
        listener.listen(5)
        server = threading.Thread(target=serve, args=(listener,))
        server.start()
        clients = [threading.Thread(target=client, args=(i,)) for i in range(CLIENTS)]
        for thread in clients:
            thread.start()
        for thread in clients:
            thread.join()
        server.join()
    wrong = [(address, sent[address], received.get(address)) for address in sorted(sent)
             if received.get(address) != sent[address]]
    print("%d clients, %d messages lost or cut" % (CLIENTS, len(wrong)))
    for address, expected, seen in wrong:
        print("  %s sent %r, the listener read %r" % (address, expected, seen))


if __name__ == "__main__":
    main()
