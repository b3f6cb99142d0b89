"""A small IAX2 caller (RFC 5456) for the end-to-end tests: it places one call
to a software modem (iaxmodem) over UDP on the loopback address, with the
calling number and name in the NEW frame, so that the modem rings and sends
its caller-ID block. It acknowledges every full frame the modem sends,
answers PING and LAGRQ, never answers the call and hangs up when told to;
it sees the modem answer the call (ANSWER) and end it (HANGUP).
Every frame in either direction is logged (type, subclass, information
elements), so a test can show what the real peer did.

Only the Python standard library is used."""

import socket
import struct
import threading
import time

# Frame types and subclasses.
VOICE, CONTROL, IAX = 2, 4, 6
NEW, PING, PONG, ACK, HANGUP, REJECT, ACCEPT, AUTHREQ, INVAL, LAGRQ, LAGRP = 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12
RINGING, ANSWER = 3, 4  # control frames: the called end rings, it answered
# Information elements.
CALLED_NUMBER, CALLING_NUMBER, CALLING_NAME, CAPABILITY, FORMAT, VERSION, CAUSE = 1, 2, 4, 8, 9, 11, 22
SLINEAR, ULAW, ALAW = 0x40, 0x04, 0x08

NAMES = {(IAX, NEW): "NEW", (IAX, PING): "PING", (IAX, PONG): "PONG", (IAX, ACK): "ACK", (IAX, HANGUP): "HANGUP",
         (IAX, REJECT): "REJECT", (IAX, ACCEPT): "ACCEPT", (IAX, AUTHREQ): "AUTHREQ", (IAX, INVAL): "INVAL",
         (IAX, LAGRQ): "LAGRQ", (IAX, LAGRP): "LAGRP", (CONTROL, RINGING): "RINGING", (CONTROL, ANSWER): "ANSWER",
         (CONTROL, 1): "CONTROL HANGUP"}


def element(kind, data):
    """An information element; a text goes as Latin-1, bytes as they are."""
    if isinstance(data, str):
        data = data.encode("latin-1")
    return bytes([kind, len(data)]) + data


def elements(data):
    """The information elements of a frame as (type, bytes) pairs."""
    found = []
    while len(data) >= 2 and len(data) >= 2 + data[1]:
        found.append((data[0], data[2:2 + data[1]]))
        data = data[2 + data[1]:]
    return found


class Iax2Caller:
    def __init__(self, port, log, calling_number, calling_name, called_number="100"):
        self.address = ("127.0.0.1", port)
        self.log = log  # a callable taking one text line
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(0.1)
        self.source_call = 0x1234
        self.peer_call = 0
        self.out_seq = 0
        self.in_seq = 0
        self.started = time.monotonic()
        self.received = []  # names of the full frames received
        self.received_at = []  # and when each came (time.monotonic)
        self.lock = threading.Lock()
        self.stopping = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        # No calling number (None): a call that brings a name alone.
        number = element(CALLING_NUMBER, calling_number) if calling_number is not None else b""
        self.new = (element(VERSION, struct.pack(">H", 2)) + element(CALLED_NUMBER, called_number)
                    + number + element(CALLING_NAME, calling_name)
                    + element(FORMAT, struct.pack(">I", SLINEAR))
                    + element(CAPABILITY, struct.pack(">I", SLINEAR | ULAW | ALAW)))

    def timestamp(self):
        return int((time.monotonic() - self.started) * 1000) & 0xFFFFFFFF

    def send(self, kind, subclass, payload=b"", timestamp=None, counted=True):
        with self.lock:
            header = struct.pack(">HHIBBBB", 0x8000 | self.source_call, self.peer_call,
                                 self.timestamp() if timestamp is None else timestamp, self.out_seq, self.in_seq,
                                 kind, subclass)
            if counted:
                self.out_seq = (self.out_seq + 1) & 0xFF
        self.sock.sendto(header + payload, self.address)
        self.log(f"iax -> {NAMES.get((kind, subclass), (kind, subclass))} {describe(payload)}".rstrip())

    def call(self):
        self.thread.start()
        self.send(IAX, NEW, self.new)

    def hang_up(self):
        self.send(IAX, HANGUP, element(CAUSE, "Test over"))

    def close(self):
        self.stopping = True
        self.thread.join(5)
        self.sock.close()

    def serve(self):
        while not self.stopping:
            try:
                # Replies go where the frames come from (the modem's port).
                data, self.address = self.sock.recvfrom(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            if len(data) < 12 or not data[0] & 0x80:
                continue  # a mini frame of audio
            self.take_full_frame(data)

    def take_full_frame(self, data):
        source, _, timestamp, their_out, _, kind, subclass = struct.unpack(">HHIBBBB", data[:12])
        # Of the audio (voice frames) only the first is logged.
        name = "VOICE" if kind == VOICE else NAMES.get((kind, subclass), f"type {kind} subclass {subclass}")
        if name != "VOICE" or name not in self.received:
            self.log(f"iax <- {name} {describe(data[12:]) if kind == IAX else ''}".rstrip())
        self.received.append(name)
        self.received_at.append(time.monotonic())
        if (kind, subclass) == (IAX, ACK):
            return
        with self.lock:
            self.peer_call = source & 0x7FFF
            self.in_seq = (their_out + 1) & 0xFF
        if (kind, subclass) == (IAX, PING):
            self.send(IAX, PONG, timestamp=timestamp)
        elif (kind, subclass) == (IAX, LAGRQ):
            self.send(IAX, LAGRP, timestamp=timestamp)
        else:
            self.send(IAX, ACK, timestamp=timestamp, counted=False)

    def wait_for(self, name, timeout):
        end = time.monotonic() + timeout
        while name not in self.received:
            if time.monotonic() > end:
                raise AssertionError(f"iaxmodem sent no {name}; frames received: {self.received}")
            time.sleep(0.05)


def describe(payload):
    """The information elements of an IAX frame, readable."""
    parts = []
    for kind, data in elements(payload):
        text = data.decode("latin-1")
        parts.append(f"{kind}={text!r}" if text.isprintable() else f"{kind}={data.hex()}")
    return " ".join(parts)
