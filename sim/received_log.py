"""Log of what the simulator received (command requests, shell lines, file transfers), each
entry stamped with the monotonic clock so tests can check order and timing."""
import threading
import time


class ReceivedLog:
    """Thread-safe: the FTP server runs in its own thread and writes here too."""

    def __init__(self, limit=100000):
        self._lock = threading.Lock()
        self._entries = []
        self._limit = limit

    def add(self, channel, **fields):
        entry = {"t": time.monotonic(), "channel": channel}
        entry.update(fields)
        with self._lock:
            self._entries.append(entry)
            if len(self._entries) > self._limit:
                # Keep the newest entries; a test that never clears must not grow memory forever.
                del self._entries[: len(self._entries) - self._limit]
        return entry

    def read(self, clear=False):
        with self._lock:
            entries = list(self._entries)
            if clear:
                self._entries.clear()
        return entries

    def clear(self):
        with self._lock:
            self._entries.clear()
