"""Call signalling relayed between two connected people."""

from people import World

OFFER = {"type": "offer", "sdp": "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\n"}
CANDIDATE = {"candidate": "candidate:1 1 udp 1 127.0.0.1 5000 typ host", "sdpMid": "0", "sdpMLineIndex": 0, "usernameFragment": "u"}


async def ring(world):
    alice = await world.person("alice", connect=True)
    bob = await world.person("bob", connect=True)
    await alice.live.send("CallInvite", to=bob.key, call_id="c-1-1")
    incoming = await bob.live.expect("CallIncoming")
    assert incoming == {"type": "CallIncoming", "call_id": "c-1-1", "from": {"id": "db-1", "name": "Alice Example", "photo_url": "/uploads/avatars/1.png"}}
    return alice, bob


async def test_an_accepted_call_relays_signals_and_logs_its_length(svc):
    async with World(svc) as world:
        alice, bob = await ring(world)
        other_session = await world.open_live(bob.token)
        await other_session.send("Join", name="Bob Example")
        await other_session.expect("Connected")

        await bob.live.send("CallAccept", call_id="c-1-1")
        await alice.live.expect("CallAccepted", call_id="c-1-1")
        await other_session.expect("CallAnsweredElsewhere", call_id="c-1-1")

        await alice.live.send("CallSignal", call_id="c-1-1", kind="offer", data=OFFER)
        relayed = await bob.live.expect("CallSignal")
        assert relayed == {"type": "CallSignal", "call_id": "c-1-1", "kind": "offer", "data": OFFER}
        await bob.live.send("CallSignal", call_id="c-1-1", kind="ice", data=CANDIDATE)
        assert (await alice.live.expect("CallSignal"))["data"] == CANDIDATE
        await other_session.quiet("CallSignal")

        await alice.live.send("CallDiag", call_id="c-1-1", event="ice-state", data={"state": "connected"})
        await bob.live.send("CallHangup", call_id="c-1-1")
        assert (await alice.live.expect("CallEnded")) == {"type": "CallEnded", "call_id": "c-1-1", "reason": "hangup"}
        logged = await alice.live.expect("CallLogged")
        entry = logged["entry"]
        assert entry["msg_type"] == "call" and entry["message"].startswith("Call · 0:0")
        assert (entry["sender_id"], entry["recipient_id"]) == ("db-1", "db-2")
        await bob.live.expect("CallLogged")
        _, diagnostics = svc.control("GET", "/__control/diagnostics")
        assert diagnostics == [{"call_id": "c-1-1", "user": "db-1", "event": "ice-state", "data": {"state": "connected"}}]


async def test_declining_and_cancelling(svc):
    async with World(svc) as world:
        alice, bob = await ring(world)
        await bob.live.send("CallReject", call_id="c-1-1")
        await alice.live.expect("CallRejected", call_id="c-1-1")
        assert (await alice.live.expect("CallLogged"))["entry"]["message"] == "declined call"

        await alice.live.send("CallInvite", to=bob.key, call_id="c-1-2")
        await bob.live.expect("CallIncoming", call_id="c-1-2")
        await alice.live.send("CallHangup", call_id="c-1-2")
        assert (await bob.live.expect("CallEnded", call_id="c-1-2"))["reason"] == "hangup"
        assert (await bob.live.expect("CallLogged"))["entry"]["message"] == "missed call"


async def test_calls_that_cannot_ring(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        # Carol is a contact of Alice's but has no live session.
        await alice.live.send("CallInvite", to="db-3", call_id="c-1-0")
        await alice.live.expect("CallEnded", call_id="c-1-0", reason="unavailable")
        bob = await world.person("bob", connect=True)
        await alice.live.send("CallInvite", to=bob.key, call_id="c-1-1")
        await bob.live.expect("CallIncoming", call_id="c-1-1")

        carol = await world.person("carol", connect=True)
        cases = [
            ("CallInvite", {"to": "db-2", "call_id": "c-3-1"}, "CallEnded", "not_allowed"),
            ("CallInvite", {"to": "db-1", "call_id": "c-3-2"}, "CallBusy", None),
            ("CallInvite", {"to": "db-1", "call_id": "c-1-1"}, "CallEnded", "unavailable"),
            ("CallAccept", {"call_id": "c-1-1"}, "CallEnded", "unavailable"),
            ("CallSignal", {"call_id": "c-1-1", "kind": "offer", "data": OFFER}, "CallEnded", "unavailable"),
        ]
        for kind, fields, answer, reason in cases:
            await carol.live.send(kind, **fields)
            reply = await carol.live.expect(answer, call_id=fields["call_id"])
            assert reply.get("reason") == reason, (kind, fields)
        await bob.live.quiet("CallSignal")


async def test_an_unanswered_call_times_out(svc):
    svc.settings(ring_timeout=0.3)
    async with World(svc) as world:
        alice, bob = await ring(world)
        for person in (alice, bob):
            await person.live.expect("CallEnded", call_id="c-1-1", reason="timeout")
            assert (await person.live.expect("CallLogged"))["entry"]["message"] == "missed call"


async def test_a_dropped_side_may_resume_or_the_call_ends(svc):
    svc.settings(call_grace=0.5)
    async with World(svc) as world:
        alice, bob = await ring(world)
        await bob.live.send("CallAccept", call_id="c-1-1")
        await alice.live.expect("CallAccepted")
        await alice.live.close()
        back = await world.open_live(alice.token)
        await back.send("Join", name="Alice Example")
        await back.expect("Connected")
        await back.send("CallResume", call_id="c-1-1")
        await bob.live.send("CallSignal", call_id="c-1-1", kind="ice", data=None)
        assert (await back.expect("CallSignal"))["data"] is None

        await back.close()
        await bob.live.expect("CallEnded", call_id="c-1-1", reason="disconnected", timeout=3)
        late = await world.open_live(alice.token)
        await late.send("Join", name="Alice Example")
        await late.send("CallResume", call_id="c-1-1")
        await late.expect("CallEnded", call_id="c-1-1", reason="unavailable")
