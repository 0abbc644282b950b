"""Test clients of the service: people who sign in over REST and talk on the
live session, written with aiohttp's client and the json module only."""

import asyncio
import json
import ssl

import aiohttp

DEFAULT_WAIT = 3.0


class Reply:
    def __init__(self, status, body, headers):
        self.status = status
        self.body = body
        self.text = body.decode("utf-8", errors="replace")
        self.headers = headers

    @property
    def json(self):
        return json.loads(self.text)

    def __repr__(self):
        return f"Reply({self.status}, {self.text[:200]!r})"


class Live:
    """One live session; frames are read in order, and `expect` skips the ones a
    test does not care about (keeping them in `skipped`)."""

    def __init__(self, ws):
        self.ws = ws
        self.skipped = []

    async def send(self, message_kind, /, **fields):
        await self.ws.send_str(json.dumps({"type": message_kind, **fields}, separators=(",", ":"), ensure_ascii=False))

    async def send_text(self, text):
        await self.ws.send_str(text)

    async def next_raw(self, timeout=DEFAULT_WAIT):
        message = await asyncio.wait_for(self.ws.receive(), timeout)
        if message.type != aiohttp.WSMsgType.TEXT:
            raise ConnectionError(f"live session ended: {message.type.name}")
        return message.data

    async def next(self, timeout=DEFAULT_WAIT):
        return json.loads(await self.next_raw(timeout))

    async def expect(self, kind, timeout=DEFAULT_WAIT, **match):
        """The next frame of `kind` whose fields equal `match`."""
        loop = asyncio.get_running_loop()
        deadline = loop.time() + timeout
        while True:
            left = deadline - loop.time()
            if left <= 0:
                raise AssertionError(f"no {kind} {match} within {timeout}s; got {[f.get('type') for f in self.skipped]}")
            try:
                value = await self.next(left)
            except asyncio.TimeoutError:
                continue
            if isinstance(value, dict) and value.get("type") == kind and all(value.get(k) == v for k, v in match.items()):
                return value
            self.skipped.append(value if isinstance(value, dict) else {"type": value[0] if value else None, "array": value})

    async def quiet(self, kind, within=0.3):
        """Asserts that no frame of `kind` arrives within `within` seconds."""
        try:
            found = await self.expect(kind, timeout=within)
        except AssertionError:
            return
        raise AssertionError(f"unexpected {found}")

    async def close(self):
        await self.ws.close()


class Person:
    def __init__(self, world, token, user):
        self.world = world
        self.token = token
        self.user = user
        self.key = f"db-{user['id']}"
        self.live = None

    async def call(self, method, path, **options):
        return await self.world.call(method, path, token=self.token, **options)

    async def connect(self, join=True):
        self.live = await self.world.open_live(self.token)
        if join:
            await self.live.send("Join", name=self.user["name"])
            await self.live.expect("Connected", your_id=self.key)
        return self.live

    async def join_room(self, room_id, password=None):
        await self.live.send("JoinRoom", room_id=room_id, password=password)
        return await self.live.expect("RoomJoinSuccess", room_id=room_id)


class World:
    """A client session against one service; closes everything it opened."""

    def __init__(self, service, base_url=None):
        self.service = service
        self.base_url = base_url or service.base_url
        self.session = None
        self.lives = []

    async def __aenter__(self):
        connector = None
        if self.service.ca_file:
            connector = aiohttp.TCPConnector(ssl=ssl.create_default_context(cafile=self.service.ca_file))
        self.session = aiohttp.ClientSession(connector=connector)
        return self

    async def __aexit__(self, *exc):
        for live in self.lives:
            await live.close()
        await self.session.close()

    async def call(self, method, path, token=None, json_body=None, form=None, data=None, params=None, headers=None, base_url=None):
        all_headers = dict(headers or {})
        if token:
            all_headers["Authorization"] = f"Bearer {token}"
        body = data
        if json_body is not None:
            body = json.dumps(json_body)
            all_headers["Content-Type"] = "application/json"
        elif form is not None:
            body = aiohttp.FormData(form)
        async with self.session.request(
            method, (base_url or self.base_url) + path, data=body, params=params, headers=all_headers, allow_redirects=False
        ) as response:
            return Reply(response.status, await response.read(), response.headers)

    async def sign_in(self, login, password=None, base_url=None):
        reply = await self.call(
            "POST", "/login", json_body={"email": login, "password": password or f"{login}-pass"}, base_url=base_url
        )
        assert reply.status == 200, reply
        return reply.json

    async def person(self, login, connect=False, password=None):
        answer = await self.sign_in(login, password)
        person = Person(self, answer["token"], answer["user"])
        if connect:
            await person.connect()
        return person

    async def open_live(self, token):
        ws_base = self.base_url.replace("https://", "wss://").replace("http://", "ws://")
        ws = await self.session.ws_connect(f"{ws_base}/ws?token={token}", autoping=True)
        live = Live(ws)
        self.lives.append(live)
        return live
