"""The service as a program of its own: TLS with a test CA made at start, the
empty seed, running without the control API, and the frame encoder."""

import ssl

import aiohttp
import pytest

from conftest import RunningService
from loopback.jsonwire import ARRAY, ARRAY_DEEP, SERVER_KINDS, frame, record
from people import World


@pytest.fixture(scope="module")
def tls_service():
    running = RunningService("--seed", "demo", tls_mode="valid")
    yield running
    running.stop()


async def test_tls_service_speaks_https_and_wss_with_its_own_ca(tls_service):
    assert tls_service.base_url.startswith("https://127.0.0.1:") and tls_service.ca_file
    async with World(tls_service) as world:
        alice = await world.person("alice", connect=True)
        await alice.live.send("Ping")
        await alice.live.expect("Pong")
        assert world.base_url.startswith("https://")


async def test_tls_service_is_refused_without_its_ca(tls_service):
    async with aiohttp.ClientSession() as session:
        with pytest.raises(aiohttp.ClientConnectorCertificateError):
            await session.get(tls_service.base_url + "/privacy")


@pytest.mark.parametrize("mode", ["expired", "wrong-host", "self-signed"])
async def test_bad_certificates_are_refused_even_with_the_ca(mode):
    running = RunningService("--seed", "empty", tls_mode=mode)
    try:
        context = ssl.create_default_context(cafile=running.ca_file)
        async with aiohttp.ClientSession(connector=aiohttp.TCPConnector(ssl=context)) as session:
            with pytest.raises(aiohttp.ClientConnectorCertificateError):
                await session.get(running.base_url + "/privacy")
    finally:
        running.stop()


async def test_empty_seed_and_no_control_api():
    running = RunningService("--seed", "empty", "--no-control")
    try:
        async with aiohttp.ClientSession() as session:
            async with session.get(running.base_url + "/__control/health") as response:
                assert response.status == 404
            async with session.post(running.base_url + "/login", json={"email": "alice", "password": "alice-pass"}) as response:
                assert response.status == 401
    finally:
        running.stop()


def test_a_port_in_use_is_reported():
    first = RunningService("--seed", "empty")
    try:
        port = first.base_url.rsplit(":", 1)[1]
        with pytest.raises(RuntimeError, match="could not start"):
            RunningService("--seed", "empty", "--port", port)
    finally:
        first.stop()


def test_frames_in_their_three_forms():
    entry = record(("id", "m-1"), ("files", [record(("id", 7), ("filename", "a"))]))
    message = frame("RoomHistory", room_id=None, messages=[entry], has_more=False, last_read=None)
    assert message.encode() == '{"type":"RoomHistory","room_id":null,"messages":[{"id":"m-1","files":[{"id":7,"filename":"a"}]}],"has_more":false,"last_read":null}'
    assert message.encode(ARRAY) == '["RoomHistory",null,[{"id":"m-1","files":[{"id":7,"filename":"a"}]}],false,null]'
    assert message.encode(ARRAY_DEEP) == '["RoomHistory",null,[["m-1",[[7,"a"]]]],false,null]'
    # Call-signal data is a JSON value, not a record: it keeps its object form.
    signal = frame("CallSignal", call_id="c", kind="offer", data={"type": "offer", "sdp": "x\n"})
    assert signal.encode(ARRAY_DEEP) == '["CallSignal","c","offer",{"type":"offer","sdp":"x\\n"}]'
    assert frame("Pong").encode(ARRAY) == '["Pong"]'
    assert frame("UserChat", id="a", message_id="b", message="é\u0001", reply_to=None).encode() == '{"type":"UserChat","id":"a","message_id":"b","message":"é\\u0001","reply_to":null}'
    with pytest.raises(ValueError):
        frame("UserChat", id="a")
    assert len(SERVER_KINDS) == 58
