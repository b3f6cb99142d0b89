"""The far end of a call placed by a software modem (iaxmodem) for the
end-to-end tests: an IAX2 peer (RFC 5456) on the loopback address that
answers the first call (or the first few), holds it for a set time and
hangs up, and refuses every later call as busy (rings once, then hangs up
before answering).
Every frame is logged as by the caller of iax2_caller.py, and the called
numbers are kept, so a test sees each dial that reached the network.

Only the Python standard library is used."""

import struct
import threading
import time

import iax2_caller as iax


class Iax2Answerer(iax.Iax2Caller):
    def __init__(self, log, hold_seconds, calls_held=1):
        # The caller's socket and frame state, without a call of its own.
        super().__init__(0, log, "", "")
        self.address = None  # the modem's, once it calls
        self.port = self.sock.getsockname()[1]  # where the modem's dials go
        self.hold_seconds = hold_seconds
        self.calls_held = calls_held
        self.called = []  # the numbers dialled, one per call that came
        self.answered_at = None
        self.hung_up_at = None
        self.timer = None
        self.thread.start()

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
        if len(self.called) <= self.calls_held:
            self.send(iax.CONTROL, iax.ANSWER)
            self.answered_at = time.monotonic()
            self.timer = threading.Timer(self.hold_seconds, self.hang_up_held)
            self.timer.start()
        else:
            self.send(iax.CONTROL, iax.RINGING)
            time.sleep(0.5)
            self.hang_up()

    def hang_up_held(self):
        self.hung_up_at = time.monotonic()
        self.hang_up()

    def close(self):
        if self.timer:
            self.timer.cancel()
        super().close()
