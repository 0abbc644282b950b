"""Misbehaviour on request: each rule of the control API does what it says, for
whom it says and as often as it says."""

import asyncio
import time

import aiohttp
import pytest

from loopback.faults import DEFAULT_BAD_FRAMES
from people import World


async def test_a_silent_session_answers_nothing(svc):
    svc.fault(target="ws", action="silent", user="db-1")
    async with World(svc) as world:
        alice = await world.person("alice")
        live = await alice.connect(join=False)
        await live.send("Join", name="Alice Example")
        await live.send("Ping")
        with pytest.raises(asyncio.TimeoutError):
            await live.next(timeout=0.5)
        # Only Alice's sessions were meant.
        await world.person("bob", connect=True)


@pytest.mark.parametrize("action, expected", [("close", aiohttp.WSMsgType.CLOSED), ("close_frame", aiohttp.WSMsgType.CLOSE)])
async def test_sessions_can_end_at_once_or_after_some_frames(svc, action, expected):
    svc.fault(target="ws", action=action, count=1)
    async with World(svc) as world:
        alice = await world.person("alice")
        live = await world.open_live(alice.token)
        message = await live.ws.receive(timeout=2)
        assert message.type in (expected, aiohttp.WSMsgType.CLOSED)

        svc.fault(target="ws", action=action, after_frames=2, count=1)
        second = await alice.connect(join=False)
        await second.send("Join", name="Alice Example")
        assert (await second.next())["type"] == "Connected"
        assert (await second.next())["type"] == "RecentConversations"
        with pytest.raises(ConnectionError):
            await second.next(timeout=2)
        # The count is used up: the next session is normal.
        third = await alice.connect()
        await third.send("Ping")
        await third.expect("Pong")


async def test_slow_frames_and_missing_pongs(svc):
    svc.fault(target="ws", action="slow", delay_ms=300, count=1)
    async with World(svc) as world:
        alice = await world.person("alice")
        started = time.monotonic()
        await alice.connect()
        assert time.monotonic() - started >= 0.3
        svc.fault(target="ws", action="no_pong", count=1)
        quiet = await world.open_live(alice.token)
        await quiet.send("Join", name="Alice Example")
        await quiet.expect("Connected")
        await quiet.send("Ping")
        await quiet.quiet("Pong", within=0.5)


async def test_malformed_frames_follow_connected(svc):
    svc.fault(target="ws", action="malformed", count=1)
    async with World(svc) as world:
        alice = await world.person("alice")
        live = await alice.connect(join=False)
        await live.send("Join", name="Alice Example")
        assert (await live.next())["type"] == "Connected"
        for expected in DEFAULT_BAD_FRAMES:
            assert await live.next_raw() == expected
        assert (await live.next())["type"] == "RecentConversations"

        svc.fault(target="ws", action="malformed", frames=["{\"type\":\"Pong\"", "\u00ff"], count=1)
        second = await alice.connect(join=False)
        await second.send("Join", name="Alice Example")
        await second.next()
        assert [await second.next_raw(), await second.next_raw()] == ["{\"type\":\"Pong\"", "\u00ff"]


async def test_the_handshake_can_be_refused_or_left_hanging(svc):
    svc.fault(target="ws", action="reject", user="db-1", count=1)
    async with World(svc) as world:
        alice = await world.person("alice")
        with pytest.raises(aiohttp.WSServerHandshakeError) as refused:
            await world.open_live(alice.token)
        assert refused.value.status == 401
        svc.fault(target="ws", action="hang", count=1)
        with pytest.raises(asyncio.TimeoutError):
            await asyncio.wait_for(world.open_live(alice.token), 0.5)


async def test_rest_faults_by_path_method_and_user(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        bob = await world.person("bob")
        svc.fault(target="http", action="status", path="/rooms", method="GET", user="db-1", status=503, body={"error": "Down for a moment"})
        refused = await alice.call("GET", "/rooms")
        assert (refused.status, refused.json) == (503, {"error": "Down for a moment"})
        assert (await bob.call("GET", "/rooms")).status == 200
        assert (await alice.call("GET", "/rooms/search")).status == 503  # a prefix of the path
        assert (await alice.call("POST", "/rooms/2/leave")).status == 403  # another method

        svc.control("DELETE", "/__control/faults")
        svc.fault(target="http", action="malformed", path="/contacts", count=1)
        broken = await alice.call("GET", "/contacts")
        assert broken.status == 200 and broken.text == "{\"id\": 1, \"name\": "
        assert (await alice.call("GET", "/contacts")).status == 200

        svc.fault(target="http", action="reject_token", path="/user/me", count=1)
        assert (await alice.call("GET", "/user/me")).status == 401
        assert (await alice.call("GET", "/user/me")).status == 200

        svc.fault(target="http", action="status", path="/login", status=409, body={"base_url": "http://127.0.0.1:1//"}, count=1)
        moved = await world.call("POST", "/login", json_body={"email": "alice", "password": "alice-pass"})
        assert moved.status == 409 and moved.json["base_url"] == "http://127.0.0.1:1//"


async def test_slow_hanging_and_dropped_replies(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        svc.fault(target="http", action="slow", path="/unread", delay_ms=300, count=1)
        started = time.monotonic()
        assert (await alice.call("GET", "/unread")).status == 200
        assert time.monotonic() - started >= 0.3

        svc.fault(target="http", action="hang", path="/unread", count=1)
        with pytest.raises(asyncio.TimeoutError):
            await asyncio.wait_for(alice.call("GET", "/unread"), 0.5)

        svc.fault(target="http", action="close", path="/unread", count=1)
        with pytest.raises(aiohttp.ClientError):
            await alice.call("GET", "/unread")
        assert (await alice.call("GET", "/unread")).status == 200


@pytest.mark.parametrize("framing", ["length", "chunked"])
async def test_large_bodies_come_whole_with_either_framing(svc, framing):
    size = 200 * 1024 + 7
    svc.fault(target="http", action="large", path="/uploads/big.png", size=size, framing=framing, content_type="image/png", count=1)
    async with World(svc) as world:
        async with world.session.get(svc.base_url + "/uploads/big.png") as response:
            body = await response.read()
            assert response.status == 200 and response.content_type == "image/png"
            if framing == "length":
                assert response.headers["Content-Length"] == str(size)
            else:
                assert response.headers["Transfer-Encoding"] == "chunked"
                assert "Content-Length" not in response.headers
    assert body == b"x" * size
    _, log = svc.control("GET", "/__control/requests")
    assert (log[-1]["body_sent"], log[-1]["body_end"]) == (size, "complete")


async def test_a_large_body_can_stall_and_notes_a_reader_that_left(svc):
    svc.fault(target="http", action="large", path="/uploads/big.png", size=1024 * 1024, stall_after=1000, count=1)
    async with World(svc) as world:
        async with world.session.get(svc.base_url + "/uploads/big.png") as response:
            assert response.headers["Content-Length"] == str(1024 * 1024)
            assert len(await response.content.readexactly(1000)) == 1000
            with pytest.raises(asyncio.TimeoutError):
                await asyncio.wait_for(response.content.read(1), 0.3)

    svc.fault(target="http", action="large", path="/uploads/big.png", size=256 * 1024 * 1024, framing="chunked", count=1)
    async with World(svc) as world:
        async with world.session.get(svc.base_url + "/uploads/big.png") as response:
            await response.content.readexactly(1000)
            response.close()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        _, log = svc.control("GET", "/__control/requests")
        if log[-1].get("body_end"):
            break
        await asyncio.sleep(0.05)
    assert log[-1]["body_end"] == "broken off"
    assert log[-1]["body_sent"] < 256 * 1024 * 1024


async def test_fault_rules_are_listed_checked_and_removed(svc):
    rule = svc.fault(target="http", action="slow", path="/x", delay_ms=5)
    status, rules = svc.control("GET", "/__control/faults")
    assert [r["id"] for r in rules] == [rule["id"]]
    assert svc.control("DELETE", f"/__control/faults/{rule['id']}")[0] == 200
    assert svc.control("DELETE", f"/__control/faults/{rule['id']}")[0] == 404
    for bad in [
        {"target": "ws", "action": "slow_down"},
        {"target": "disk", "action": "slow"},
        {"target": "http", "action": "slow", "delay_ms": -1},
        {"target": "http", "action": "slow", "colour": "red"},
        {"target": "ws", "action": "malformed", "frames": [1]},
        {"target": "http", "action": "large", "framing": "sideways"},
        {"target": "http", "action": "large", "size": -1},
    ]:
        status, body = svc.control("POST", "/__control/faults", bad)
        assert status == 400 and body["error"], bad


async def test_rest_bodies_in_array_form(svc):
    svc.settings(rest_form="array")
    async with World(svc) as world:
        answer = (await world.call("POST", "/login", json_body={"email": "alice", "password": "alice-pass"})).json
        token, user = answer
        assert user[:2] == [1, "Alice Example"] and len(user) == 9
        rooms = (await world.call("GET", "/rooms", token=token)).json
        assert rooms[0][:3] == [1, "General", False]
    status, _ = svc.control("POST", "/__control/settings", {"rest_form": "sideways"})
    assert status == 400
