#!/usr/bin/env python3
"""Scripted peers of the process tests, plain sockets that talk to Kestrova.

  hold TARGET PORT SECONDS STATUS EACH ADDRESS...
      Opens EACH connections from every ADDRESS (bound as its source) at once,
      sends one short message with its NUL on each and holds them. Lines on
      standard input steer it: "send" writes a second message on every
      connection still open, "close" closes them all and ends it. It follows
      which connections the far end closes (EOF or reset) and keeps its counts
      in the file STATUS, rewritten whole at each change.
  flood TARGET PORT SIZE COUNT SECONDS STATUS
      Sends COUNT messages of SIZE bytes ("x"s; 0 makes lone NULs), each with
      its NUL, as fast as the kernel takes them, for at most SECONDS; then holds
      the connection until standard input ends (300 s from its start at most).
      STATUS has the bytes sent so far, and the phase.
  talk TARGET PORT INTERVAL COUNT TEXT
      Sends "TEXT 1", "TEXT 2", ... every INTERVAL seconds, COUNT of them.
  siege TARGET PORT SIZE SECONDS STATUS EACH ADDRESS...
      Opens EACH connections from every ADDRESS and floods messages of SIZE
      bytes (0 makes lone NULs) on all of them at once, as fast as the kernel
      takes them, for SECONDS or until standard input ends; then holds them
      until standard input ends (300 s from its start at most). STATUS has the connections opened and the
      bytes sent so far, and the phase.
  drip TARGET PORT SECONDS STATUS EACH ADDRESS...
      Opens EACH connections from every ADDRESS and writes one "x" a second
      on each, never a NUL, for SECONDS; then holds them until standard input
      ends (300 s from its start at most). STATUS has the connections opened
      and the bytes sent so far, and the phase.
  storm TARGET PORT INTERVAL SECONDS STATUS ADDRESS...
      Every INTERVAL seconds for SECONDS, the next ADDRESS in turn connects,
      sends "x" with its NUL and closes. STATUS has the connections made and
      those that failed, and the phase ("done" at the end).
  halfclose TARGET PORT RATE SIZE SECONDS STATUS ADDRESS
      Opens RATE connections a second from ADDRESS for SECONDS, each sending
      SIZE NULs and then its FIN, and keeps every one half-closed, following
      which the far end closes, until standard input ends (300 s from its
      start at most). STATUS has the connections opened, those the far end
      closed, and the phase ("done" once no more are opened).

Every mode ends by itself after its bounds, so none outlives its test.
"""

import errno
import os
import resource
import select
import socket
import sys
import time


def write_status(path, values):
    temporary = path + ".new"
    with open(temporary, "w") as status:
        for key, value in values.items():
            status.write(f"{key}={value}\n")
    os.replace(temporary, path)


def closed_by_far_end(sock):
    """True when the far end has closed: EOF or a reset. Data is read and dropped."""
    try:
        return sock.recv(65536) == b""
    except BlockingIOError:
        return False
    except OSError:
        return True


def send_all_or_closed(sock, data, deadline):
    """Sends data on a non-blocking socket; False when the far end has closed."""
    view = memoryview(data)
    while view:
        if time.monotonic() > deadline:
            return False
        try:
            view = view[sock.send(view):]
        except BlockingIOError:
            writable = select.poll()
            writable.register(sock, select.POLLOUT)
            writable.poll(100)
        except OSError:
            return False
    return True


def raise_descriptor_limit():
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def hold(target, port, seconds, status_path, each, addresses):
    deadline = time.monotonic() + seconds
    raise_descriptor_limit()

    counts = {"opened": 0, "failed": 0, "closed": 0, "open": 0, "resent": 0,
              "slowest_close_ms": 0, "phase": "connecting"}
    pending = {}  # descriptor -> (socket, address, number)
    for address in addresses:
        for number in range(1, each + 1):
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            sock.setblocking(False)
            sock.bind((address, 0))
            code = sock.connect_ex((target, port))
            if code not in (0, errno.EINPROGRESS):
                counts["failed"] += 1
                sock.close()
                continue
            pending[sock.fileno()] = (sock, address, number)

    # poll, not select: descriptors may pass select's limit of 1024.
    connecting = select.poll()
    for descriptor in pending:
        connecting.register(descriptor, select.POLLOUT)
    held = {}  # descriptor -> (socket, address, opened at)
    while pending and time.monotonic() < deadline:
        for descriptor, _ in connecting.poll(200):
            connecting.unregister(descriptor)
            sock, address, number = pending.pop(descriptor)
            error = sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR)
            if error in (errno.ECONNRESET, errno.EPIPE):
                # Established, then reset before this look: closed by the far end.
                counts["opened"] += 1
                counts["closed"] += 1
                sock.close()
                continue
            if error != 0:
                counts["failed"] += 1
                sock.close()
                continue
            counts["opened"] += 1
            opened_at = time.monotonic()
            message = f"{address} connection {number}\0".encode()
            if send_all_or_closed(sock, message, deadline):
                held[descriptor] = (sock, address, opened_at)
            else:
                counts["closed"] += 1
                sock.close()
    counts["failed"] += len(pending)
    for sock, _, _ in pending.values():
        sock.close()
    counts["open"] = len(held)
    counts["phase"] = "holding"
    write_status(status_path, counts)

    commands = b""
    stdin = sys.stdin.fileno()
    watched = select.poll()
    watched.register(stdin, select.POLLIN)
    for descriptor in held:
        watched.register(descriptor, select.POLLIN)
    while time.monotonic() < deadline:
        ready = watched.poll(int(max(0.0, min(1.0, deadline - time.monotonic())) * 1000))
        changed = False
        for descriptor, _ in ready:
            if descriptor == stdin:
                chunk = os.read(stdin, 4096)
                if not chunk:
                    watched.unregister(stdin)
                    commands += b"close\n"
                commands += chunk
                continue
            sock, _, opened_at = held[descriptor]
            if closed_by_far_end(sock):
                watched.unregister(descriptor)
                del held[descriptor]
                sock.close()
                counts["closed"] += 1
                counts["slowest_close_ms"] = max(counts["slowest_close_ms"],
                                                 int((time.monotonic() - opened_at) * 1000))
                changed = True
        while b"\n" in commands:
            command, commands = commands.split(b"\n", 1)
            if command == b"send":
                for sock, address, _ in held.values():
                    if send_all_or_closed(sock, f"{address} again\0".encode(), deadline):
                        counts["resent"] += 1
                counts["phase"] = "sent"
                changed = True
            elif command == b"close":
                for sock, _, _ in held.values():
                    sock.close()
                held.clear()
                counts["phase"] = "closed"
                counts["open"] = 0
                write_status(status_path, counts)
                return 0
        if changed:
            counts["open"] = len(held)
            write_status(status_path, counts)
    counts["phase"] = "timed out"
    write_status(status_path, counts)
    return 1


def flood(target, port, size, count, seconds, status_path):
    started = time.monotonic()
    deadline = started + seconds
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # A small send buffer keeps what is on its way when the time is up short,
    # so that the far end has read the flood soon after the sending stops.
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 65536)
    sock.settimeout(30)
    sock.connect((target, port))
    sock.settimeout(0.25)
    message = b"x" * size + b"\0"
    total = len(message) * count
    chunk = message * max(1, 65536 // len(message))
    status = {"bytes": 0, "messages": 0, "phase": "flooding"}
    written = 0
    reported_at = 0.0
    while written < total and time.monotonic() < deadline:
        # The chunk holds whole messages, so the stream goes on where the last
        # send stopped, even in the middle of a message.
        offset = written % len(chunk)
        data = memoryview(chunk)[offset:offset + min(len(chunk) - offset, total - written)]
        try:
            written += sock.send(data)
        except socket.timeout:
            pass
        if time.monotonic() - reported_at > 0.25:
            reported_at = time.monotonic()
            status.update(bytes=written, messages=written // len(message))
            write_status(status_path, status)
    status.update(bytes=written, messages=written // len(message),
                  seconds=f"{time.monotonic() - started:.1f}",
                  phase="done" if written == total else "time bound")
    write_status(status_path, status)
    # Held open until told to go (or for 300 s from the start at most), so
    # that the contact stays while the test looks.
    select.select([sys.stdin], [], [], max(0.0, started + 300 - time.monotonic()))
    sock.close()
    return 0


def talk(target, port, interval, count, text):
    sock = socket.create_connection((target, port), timeout=30)
    next_at = time.monotonic()
    for number in range(1, count + 1):
        sock.sendall(f"{text} {number}\0".encode())
        next_at += interval
        time.sleep(max(0.0, next_at - time.monotonic()))
    sock.close()
    return 0


def hold_until_told(started):
    select.select([sys.stdin], [], [], max(0.0, started + 300 - time.monotonic()))


def hold_until_told_and_close(socks, status, status_path, started):
    """Phase "done": holds the connections until told, then closes them."""
    status["phase"] = "done"
    write_status(status_path, status)
    hold_until_told(started)
    for sock in socks:
        sock.close()
    return 0


def open_connections(target, port, each, addresses):
    """EACH non-blocking connections from every address, established."""
    raise_descriptor_limit()
    socks = []
    for address in addresses:
        for _ in range(each):
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            sock.bind((address, 0))
            sock.settimeout(30)
            sock.connect((target, port))
            sock.setblocking(False)
            socks.append(sock)
    return socks


def siege(target, port, size, seconds, status_path, each, addresses):
    started = time.monotonic()
    socks = open_connections(target, port, each, addresses)
    message = b"x" * size + b"\0"
    chunk = message * max(1, 65536 // len(message))
    # Each connection goes on where its last send stopped, even in the
    # middle of a message.
    offsets = {sock.fileno(): 0 for sock in socks}
    status = {"opened": len(socks), "bytes": 0, "phase": "flooding"}
    writable = select.poll()
    for sock in socks:
        writable.register(sock, select.POLLOUT)
    stdin = sys.stdin.fileno()
    writable.register(stdin, select.POLLIN)
    by_descriptor = {sock.fileno(): sock for sock in socks}
    deadline = time.monotonic() + seconds
    reported_at = 0.0
    while time.monotonic() < deadline:
        ready = writable.poll(100)
        if any(descriptor == stdin for descriptor, _ in ready):
            break
        for descriptor, _ in ready:
            offset = offsets[descriptor]
            try:
                sent = by_descriptor[descriptor].send(memoryview(chunk)[offset:])
            except (BlockingIOError, OSError):
                continue
            offsets[descriptor] = (offset + sent) % len(chunk)
            status["bytes"] += sent
        if time.monotonic() - reported_at > 0.25:
            reported_at = time.monotonic()
            write_status(status_path, status)
    return hold_until_told_and_close(socks, status, status_path, started)


def drip(target, port, seconds, status_path, each, addresses):
    started = time.monotonic()
    socks = open_connections(target, port, each, addresses)
    status = {"opened": len(socks), "bytes": 0, "phase": "dripping"}
    while time.monotonic() < started + seconds:
        for sock in socks:
            try:
                status["bytes"] += sock.send(b"x")
            except OSError:
                pass
        write_status(status_path, status)
        if select.select([sys.stdin], [], [], 1.0)[0]:
            break
    return hold_until_told_and_close(socks, status, status_path, started)


def storm(target, port, interval, seconds, status_path, addresses):
    started = time.monotonic()
    counts = {"opened": 0, "failed": 0, "phase": "storming"}
    number = 0
    while time.monotonic() < started + seconds:
        address = addresses[number % len(addresses)]
        number += 1
        try:
            with socket.create_connection((target, port), 5, (address, 0)) as sock:
                sock.sendall(b"x\0")
            counts["opened"] += 1
        except OSError:
            counts["failed"] += 1
        write_status(status_path, counts)
        time.sleep(max(0.0, started + number * interval - time.monotonic()))
    counts["phase"] = "done"
    write_status(status_path, counts)
    return 0


def open_half_closed(target, port, size, address):
    """A connection that has sent SIZE NULs and its FIN; None when it failed."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # Room for the whole of it at once, so that the FIN follows it however
    # slowly the far end reads.
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 2 * size + 65536)
    sock.bind((address, 0))
    sock.settimeout(5)
    try:
        sock.connect((target, port))
        sock.sendall(b"\0" * size)
        sock.shutdown(socket.SHUT_WR)
    except OSError:
        sock.close()
        return None
    sock.setblocking(False)
    return sock


def halfclose(target, port, rate, size, seconds, status_path, address):
    started = time.monotonic()
    raise_descriptor_limit()
    counts = {"opened": 0, "failed": 0, "closed": 0, "phase": "sieging"}
    held = {}  # descriptor -> socket
    watched = select.poll()
    stdin = sys.stdin.fileno()
    watched.register(stdin, select.POLLIN)
    next_at = started
    while time.monotonic() < started + 300:
        sieging = time.monotonic() < started + seconds
        if sieging and time.monotonic() >= next_at:
            next_at += 1.0 / rate
            sock = open_half_closed(target, port, size, address)
            if sock is None:
                counts["failed"] += 1
            else:
                counts["opened"] += 1
                held[sock.fileno()] = sock
                watched.register(sock, select.POLLIN)
        elif not sieging:
            counts["phase"] = "done"
        wait_ms = max(0, int((next_at - time.monotonic()) * 1000)) if sieging else 200
        ready = watched.poll(wait_ms)
        if any(descriptor == stdin for descriptor, _ in ready):
            break
        for descriptor, _ in ready:
            if closed_by_far_end(held[descriptor]):
                watched.unregister(descriptor)
                held.pop(descriptor).close()
                counts["closed"] += 1
        write_status(status_path, counts)
    for sock in held.values():
        sock.close()
    return 0


def main(argv):
    mode, target, port = argv[1], argv[2], int(argv[3])
    if mode == "hold":
        return hold(target, port, float(argv[4]), argv[5], int(argv[6]), argv[7:])
    if mode == "flood":
        return flood(target, port, int(argv[4]), int(argv[5]), float(argv[6]), argv[7])
    if mode == "talk":
        return talk(target, port, float(argv[4]), int(argv[5]), argv[6])
    if mode == "siege":
        return siege(target, port, int(argv[4]), float(argv[5]), argv[6], int(argv[7]), argv[8:])
    if mode == "drip":
        return drip(target, port, float(argv[4]), argv[5], int(argv[6]), argv[7:])
    if mode == "storm":
        return storm(target, port, float(argv[4]), float(argv[5]), argv[6], argv[7:])
    if mode == "halfclose":
        return halfclose(target, port, float(argv[4]), int(argv[5]), float(argv[6]), argv[7],
                         argv[8])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
