"""The command server: JSON requests over TCP with no delimiter between them (decoded one object
at a time from the stream), one {"cmd": id, "results": [...]} reply each, plus the faults that the
control port can inject (failures, stale replies, delays, closed connections)."""
import asyncio
import itertools
import json
import logging

from .commands import Session, execute, request_id

log = logging.getLogger("sim.command")

MAX_BUFFER = 64 * 1024
STALE_GAP = 0.02  # s between a stale reply and the real one, so each arrives in a read of its own


class Faults:
    """Faults waiting to hit the next requests; set through the control port."""

    def __init__(self):
        self.failures = []  # dicts: count, cmd (or None), category, code
        self.empty_replies = []  # dicts: count, cmd (or None): answered [] and not carried out
        self.stale_replies = 0
        self.delays = []  # dicts: seconds, count (None = every reply), cmd (or None)
        self.close_on_next_request = False

    def take_failure(self, cmd):
        for f in self.failures:
            if f["cmd"] is None or f["cmd"] == cmd:
                f["count"] -= 1
                if f["count"] <= 0:
                    self.failures.remove(f)
                return f["category"], f["code"]
        return None

    def take_empty_reply(self, cmd):
        for e in self.empty_replies:
            if e["cmd"] is None or e["cmd"] == cmd:
                e["count"] -= 1
                if e["count"] <= 0:
                    self.empty_replies.remove(e)
                return True
        return False

    def take_delay(self, cmd):
        total = 0.0
        for d in list(self.delays):
            if d["cmd"] is None or d["cmd"] == cmd:
                total += d["seconds"]
                if d["count"] is not None:
                    d["count"] -= 1
                    if d["count"] <= 0:
                        self.delays.remove(d)
        return total

    def describe(self):
        return {"failures": [dict(f) for f in self.failures], "stale_replies": self.stale_replies,
                "empty_replies": [dict(e) for e in self.empty_replies],
                "delays": [dict(d) for d in self.delays], "close_on_next_request": self.close_on_next_request}


BAD_TEXT = object()  # stands for text that can never become a request


def split_requests(buffer):
    """Decodes every complete JSON value at the front of the buffer.

    Returns (values, rest): rest is an incomplete tail kept for the next read. Text that can
    never become JSON is skipped up to the next "{" and reported as one BAD_TEXT value."""
    decoder = json.JSONDecoder()
    values = []
    pos = 0
    text = buffer
    while True:
        while pos < len(text) and text[pos] in " \t\r\n":
            pos += 1
        if pos >= len(text):
            return values, ""
        try:
            value, end = decoder.raw_decode(text, pos)
        except json.JSONDecodeError as e:
            if _cut_short(text, e) and text[pos] == "{":
                return values, text[pos:]
            values.append(BAD_TEXT)
            restart = text.find("{", pos + 1)
            if restart < 0:
                return values, ""
            pos = restart
            continue
        values.append(value)
        pos = end


def _cut_short(text, error):
    """True when more bytes could still complete the text: the decoder stopped inside a string
    or within the last few characters (a number or literal split across two reads)."""
    return error.msg.startswith("Unterminated string") or error.pos >= len(text) - 8


class CommandServer:
    def __init__(self, controller, received_log, silence):
        self.ctl = controller
        self.log = received_log
        self.silence = silence
        self.faults = Faults()
        self.writers = set()
        self._ids = itertools.count(1)
        self.server = None

    async def start(self, host, port):
        self.server = await asyncio.start_server(self._serve, host, port)
        return self.server.sockets[0].getsockname()[1]

    async def stop(self):
        if self.server:
            self.server.close()
            await self.server.wait_closed()
        await self.close_connections()

    async def close_connections(self):
        for writer in list(self.writers):
            writer.close()
        self.writers.clear()

    async def _serve(self, reader, writer):
        session = Session(next(self._ids))
        self.writers.add(writer)
        peer = writer.get_extra_info("peername")
        buffer = ""
        try:
            while True:
                chunk = await reader.read(4096)
                if not chunk:
                    break
                buffer += chunk.decode("utf-8", "replace")
                requests, buffer = split_requests(buffer)
                if len(buffer) > MAX_BUFFER:
                    requests.append(BAD_TEXT)
                    buffer = ""
                for request in requests:
                    if request is BAD_TEXT:
                        self.log.add("command", conn=session.ident, error="undecodable request text")
                        await self._send(writer, {"cmd": 0, "results": [False, 2, 7]})
                    elif not await self._answer(session, writer, request):
                        return
        except (ConnectionError, asyncio.IncompleteReadError):
            pass
        except Exception:
            log.exception("command connection %s", peer)
        finally:
            self.writers.discard(writer)
            if self.ctl.permission_holder == session.ident:
                # The holder went away: nobody may be left moving the robot unseen.
                self.ctl.permission_holder = None
                self.ctl.queue.abort()
            writer.close()

    async def _answer(self, session, writer, request):
        cmd = request_id(request)
        self.log.add("command", conn=session.ident, request=request)
        await self.silence.wait_until_answering()
        if self.faults.close_on_next_request:
            self.faults.close_on_next_request = False
            writer.close()
            return False
        failure = self.faults.take_failure(cmd)
        if failure is not None:
            kind, waitable, results = "done", None, [False, failure[0], failure[1]]
        elif self.faults.take_empty_reply(cmd):
            # The controller's answer for a command it did not take.
            kind, waitable, results = "done", None, []
        else:
            kind, waitable, results = execute(self.ctl, session, request)
            if kind in ("motion", "join"):
                results = await self._wait(kind, waitable, results)
        delay = self.faults.take_delay(cmd)
        if delay > 0:
            await asyncio.sleep(delay)
        while self.faults.stale_replies > 0:
            self.faults.stale_replies -= 1
            stale_cmd = 1 if cmd != 1 else 13
            await self._send(writer, {"cmd": stale_cmd, "results": [True]})
            await asyncio.sleep(STALE_GAP)
        await self._send(writer, {"cmd": cmd, "results": results})
        return True

    async def _wait(self, kind, motion, results):
        """Synchronous mode: a motion command answers once its motion has run."""
        if kind == "motion" and self.ctl.async_mode:
            return results
        queue = self.ctl.queue
        while True:
            if kind == "join" and queue.depth() == 0:
                return results
            if kind == "motion" and queue.finished(motion):
                break
            await asyncio.sleep(min(0.02, max(0.001, queue.remaining_time(motion) if motion else 0.02)))
        if self.ctl.estop:
            return [False, 3, 15]
        if queue.idle_joints != motion.end_joints and queue.depth() == 0 and not _close(queue.idle_joints, motion.end_joints):
            return [False, 3, 17]  # stopped on the way (abortm or servo off)
        return results

    async def _send(self, writer, reply):
        writer.write(json.dumps(reply).encode("ascii"))
        await writer.drain()


def _close(a, b):
    return all(abs(x - y) < 1e-6 for x, y in zip(a, b))
