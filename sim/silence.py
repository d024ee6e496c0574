"""The silent-controller fault: every service keeps its connections open and accepts new ones but
answers nothing until the fault is released, as a controller whose processes froze would.
Shared by the asyncio services and the FTP service's own thread."""
import asyncio
import threading
import time

POLL_SECONDS = 0.05


class Silence:
    def __init__(self):
        self._answering = threading.Event()
        self._answering.set()

    @property
    def on(self):
        return not self._answering.is_set()

    def set(self, on):
        if on:
            self._answering.clear()
        else:
            self._answering.set()

    async def wait_until_answering(self):
        while not self._answering.is_set():
            await asyncio.sleep(POLL_SECONDS)

    def hold_thread(self, stop_event):
        """Blocks a service thread while silent; returns at once when stop_event is set."""
        while not self._answering.is_set() and not stop_event.is_set():
            time.sleep(POLL_SECONDS)
