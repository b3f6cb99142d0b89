"""The far end of a call placed by a software modem (iaxmodem) for the
end-to-end tests: an IAX2 peer (RFC 5456) on the loopback address that
answers the first call, holds it for a set time and hangs up, and refuses
every later call as busy (rings once, then hangs up before answering).
Every frame is logged as by the caller of iax2_caller.py, and the called
numbers are kept, so a test sees each dial that reached the network.

Only the Python standard library is used."""

import socket
import struct
import threading
import time

import iax2_caller as iax

ANSWER = 4  # control frame: the call is answered


class Iax2Answerer(iax.Iax2Caller):
    def __init__(self, log, hold_seconds):
        # The caller's state for the frames it sends and acknowledges, on a
        # socket of its own, without a call of its own.
        self.log = log  # a callable taking one text line
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(0.1)
        self.port = self.sock.getsockname()[1]  # where the modem's dials go
        self.address = None
        self.source_call = 0x2345
        self.peer_call = 0
        self.out_seq = 0
        self.in_seq = 0
        self.started = time.monotonic()
        self.received = []
        self.lock = threading.Lock()
        self.stopping = False
        self.hold_seconds = hold_seconds
        self.called = []  # the numbers dialled, one per call that came
        self.answered_at = None
        self.hung_up_at = None
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stopping:
            try:
                data, address = self.sock.recvfrom(4096)
            except socket.timeout:
                self.hang_up_when_due()
                continue
            except OSError:
                return
            self.address = address
            if len(data) >= 12 and data[0] & 0x80:
                self.take_full_frame(data)
            self.hang_up_when_due()

    def take_full_frame(self, data):
        kind, subclass = data[10], data[11]
        if (kind, subclass) != (iax.IAX, iax.NEW):
            super().take_full_frame(data)
            return
        source, _, _, their_out, _, _, _ = struct.unpack(">HHIBBBB", data[:12])
        self.log(f"iax <- NEW {iax.describe(data[12:])}")
        self.received.append("NEW")
        with self.lock:
            # Each call has a number of its own at either end.
            self.source_call = 0x2345 + len(self.called)
            self.peer_call = source & 0x7FFF
            self.in_seq = (their_out + 1) & 0xFF
            self.out_seq = 0
        self.called.append(dict(iax.elements(data[12:])).get(iax.CALLED_NUMBER, b"").decode("latin-1"))
        self.send(iax.IAX, iax.ACCEPT, iax.element(iax.FORMAT, struct.pack(">I", iax.SLINEAR)))
        if len(self.called) == 1:
            self.send(iax.CONTROL, ANSWER)
            self.answered_at = time.monotonic()
        else:
            self.send(iax.CONTROL, iax.RINGING)
            time.sleep(0.5)
            self.hang_up()

    def hang_up_when_due(self):
        if self.answered_at and not self.hung_up_at and time.monotonic() - self.answered_at >= self.hold_seconds:
            self.hung_up_at = time.monotonic()
            self.hang_up()
