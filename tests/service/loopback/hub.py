"""Live-session connections and the ways of reaching them.

Each connection has its own outgoing queue drained by one writer task, so
frames leave in the order they were queued even when many handlers send at
once, and so a fault rule (silence, delay, abrupt close) acts in one place.
"""

import asyncio
import collections
import itertools

from .faults import DEFAULT_BAD_FRAMES
from .jsonwire import Frame

FRAME_LOG_LENGTH = 500

# Queued after the last frame of a connection that the service ends itself.
CLOSE = object()


class Connection:
    _ids = itertools.count(1)

    def __init__(self, hub, ws, request, user, form, rule):
        self.hub = hub
        self.ws = ws
        self.request = request
        self.user = user
        self.id = f"ws-{next(self._ids)}"
        self.form = form
        self.rule = rule
        self.joined = False
        self.room_id = None
        self.active = True
        self.closed = False
        self.sent_count = 0
        self.queue = asyncio.Queue()
        self.received = collections.deque(maxlen=FRAME_LOG_LENGTH)
        self.sent = collections.deque(maxlen=FRAME_LOG_LENGTH)
        self.writer = asyncio.ensure_future(self._write_loop())

    @property
    def action(self):
        return self.rule.action if self.rule else None

    def send(self, item):
        """Queues a Frame (encoded in the connection's form) or a raw text."""
        if not self.closed:
            self.queue.put_nowait(item)

    def close_soon(self):
        """Closes with a Close frame once everything queued before has left."""
        if not self.closed:
            self.queue.put_nowait(CLOSE)

    def send_raw_after_connected(self):
        frames = self.rule.param("frames") or DEFAULT_BAD_FRAMES
        for text in frames:
            self.send(text)

    async def _write_loop(self):
        try:
            while True:
                item = await self.queue.get()
                if item is None:
                    return
                if item is CLOSE:
                    await self.break_off(abrupt=False)
                    return
                if self.action == "silent":
                    continue
                if self.action == "no_pong" and isinstance(item, Frame) and item.kind == "Pong":
                    continue
                if self.action == "slow":
                    await asyncio.sleep(self.rule.param("delay_ms", 1000) / 1000)
                text = item.encode(self.form) if isinstance(item, Frame) else item
                if self.ws.closed:
                    return
                await self.ws.send_str(text)
                self.sent.append(text)
                self.sent_count += 1
                if self.action in ("close", "close_frame"):
                    after = self.rule.param("after_frames", 0)
                    if after and self.sent_count >= after:
                        await self.break_off(abrupt=self.action == "close")
                        return
        except (ConnectionError, RuntimeError, asyncio.CancelledError):
            return

    async def break_off(self, abrupt):
        """Ends the connection: abruptly (TCP dropped, no Close frame) or with a Close frame."""
        self.closed = True
        if abrupt:
            transport = self.request.transport
            if transport is not None:
                transport.abort()
        else:
            try:
                await self.ws.close()
            except (ConnectionError, RuntimeError):
                pass

    def stop_writer(self):
        self.closed = True
        self.queue.put_nowait(None)

    def describe(self):
        return {
            "id": self.id,
            "user": self.user.key,
            "room_id": self.room_id,
            "joined": self.joined,
            "form": self.form,
            "fault": self.action,
            "active": self.active,
        }


class Hub:
    def __init__(self, ctx):
        self.ctx = ctx
        self.connections = {}

    def add(self, connection):
        self.connections[connection.id] = connection

    def remove(self, connection):
        self.connections.pop(connection.id, None)
        connection.stop_writer()

    def of_user(self, user_id):
        return [c for c in self.connections.values() if c.user.id == user_id and c.joined]

    def online(self, user_id):
        return bool(self.of_user(user_id))

    def in_room(self, room_id):
        return [c for c in self.connections.values() if c.joined and c.room_id == room_id]

    def send_user(self, user_id, frame, skip=None):
        for connection in self.of_user(user_id):
            if connection is not skip:
                connection.send(frame)

    def send_users(self, user_ids, frame, skip=None):
        for user_id in set(user_ids):
            self.send_user(user_id, frame, skip)

    def send_room(self, room_id, frame, sender_key=None, skip=None):
        """To every connection in the room, except those of people who muted the sender."""
        for connection in self.in_room(room_id):
            if connection is skip:
                continue
            if sender_key is not None and sender_key in connection.user.muted:
                continue
            connection.send(frame)

    async def drop_user(self, user_id, abrupt=True):
        for connection in [c for c in self.connections.values() if c.user.id == user_id]:
            await connection.break_off(abrupt)

    async def drop_all(self):
        for connection in list(self.connections.values()):
            await connection.break_off(abrupt=True)
            self.remove(connection)
