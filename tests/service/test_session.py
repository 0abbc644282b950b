"""The live session: joining, room messages between two people, private
messages, edits, reactions, pins, typing, heartbeat and bad input."""

import json

from people import World

GENERAL, RANDOM, PROJECT, LOCKED = 1, 2, 3, 4


async def test_two_people_sign_in_join_a_room_and_talk(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        bob = await world.person("bob", connect=True)
        for person in (alice, bob):
            await person.join_room(GENERAL)
            history = await person.live.expect("RoomHistory", room_id=GENERAL)
            assert history["messages"] and history["has_more"] is True
        await alice.live.expect("UserJoined")

        await alice.live.send("Chat", message="Hello Bob", reply_to=None)
        heard = await bob.live.expect("UserChat", id=alice.key)
        echo = await alice.live.expect("UserChat", id=alice.key)
        assert heard == echo
        assert heard["message"] == "Hello Bob" and heard["reply_to"] is None

        await bob.live.send("Chat", message="Hi Alice", reply_to=heard["message_id"])
        answer = await alice.live.expect("UserChat", id=bob.key)
        assert answer["reply_to"] == {"id": heard["message_id"], "sender_name": "Alice Example", "excerpt": "Hello Bob"}

        page = (await alice.call("GET", f"/rooms/{GENERAL}/history")).json
        assert [m["message"] for m in page["messages"][-2:]] == ["Hello Bob", "Hi Alice"]


async def test_frames_keep_the_declared_field_order_in_both_forms(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        await alice.join_room(GENERAL)
        history = await alice.live.expect("RoomHistory")
        assert list(history) == ["type", "room_id", "messages", "has_more", "last_read"]
        entry = history["messages"][0]
        assert list(entry) == [
            "id", "ts", "sender_id", "sender_name", "sender_role", "message", "msg_type",
            "files", "reply_to", "reactions", "edited", "deleted", "task_list_id",
        ]

        svc.settings(ws_form="array-deep")
        bob = await world.person("bob")
        live = await bob.connect(join=False)
        await live.send("Join", name="Bob Example")
        assert await live.next() == ["Connected", bob.key]
        conversations = await live.next()
        assert conversations[0] == "RecentConversations"
        first = conversations[1][0]
        assert first[0] == "db-1" and len(first) == 7
        assert await live.next() == ["UnreadPrivateNotifications", []]
        await live.send("Ping")
        assert await live.next() == ["Pong"]


async def test_ping_is_answered_and_unknown_or_broken_frames_are_refused(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        await alice.live.send("Ping")
        await alice.live.expect("Pong")
        for text in ["not json", "{\"type\":\"Chat\"}", "{\"type\":\"NoSuchKind\"}", "[\"Ping\"]", "{\"type\":\"JoinRoom\",\"room_id\":\"1\",\"password\":null}"]:
            await alice.live.send_text(text)
            await alice.live.expect("SendRejected", reason="bad_request")
        await alice.live.send("Ping")
        await alice.live.expect("Pong")

        status, logged = svc.control("GET", "/__control/frames?user=db-1")
        received = logged[0]["received"]
        assert [e.get("error", "")[:8] for e in received[2:7]] == ["not JSON", "Chat: mi", "unknown ", "not a JS", "JoinRoom"]


async def test_the_service_notes_frames_that_are_not_written_compactly(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        await alice.live.send_text("{ \"type\": \"Ping\" }")
        await alice.live.send_text("{\"message\":\"x\",\"type\":\"Chat\",\"reply_to\":null}")
        await alice.live.send_text("{\"type\":\"Typing\",\"to\":null}")
        await alice.live.send_text("{\"type\":\"Chat\",\"message\":\"x\"}")
        await alice.live.expect("Pong")
        _, logged = svc.control("GET", "/__control/frames?user=db-1")
        problems = [e.get("problems", []) for e in logged[0]["received"][1:]]
        assert problems[0] == ["not compact JSON"]
        assert problems[1] == ["\"type\" is not the first member"]
        assert problems[2] == ["Typing carries \"to\": null instead of leaving it out"]
        assert problems[3] == ["field 'reply_to' left out"]


async def test_messages_before_join_are_ignored_and_a_bad_token_is_refused(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        live = await alice.connect(join=False)
        await live.send("Ping")
        await live.send("Join", name="Alice Example")
        first = await live.next()
        assert first["type"] == "Connected"
        try:
            await world.open_live("not-a-token")
        except Exception as error:  # the handshake itself is refused
            assert "401" in str(error)
        else:
            raise AssertionError("a bad token opened a live session")


async def test_joining_rooms_is_refused_for_private_password_and_unknown_rooms(svc):
    async with World(svc) as world:
        dave = await world.person("dave", connect=True)
        cases = [
            (PROJECT, None, "This room is private."),
            (999, None, "This room does not exist."),
            (LOCKED, "wrong", "Wrong password."),
            (LOCKED, None, "Wrong password."),
        ]
        for room_id, password, reason in cases:
            await dave.live.send("JoinRoom", room_id=room_id, password=password)
            refused = await dave.live.expect("RoomJoinError")
            assert refused["reason"] == reason, room_id
        await dave.join_room(LOCKED, password="letmein")
        rooms = (await dave.call("GET", "/rooms")).json
        assert next(r for r in rooms if r["id"] == LOCKED)["is_member"] is True


async def test_a_private_room_with_a_password_admits_whoever_knows_it(svc):
    async with World(svc) as world:
        carol = await world.person("carol")
        made = await carol.call("POST", "/create-room", json_body={"name": "Book club", "is_private": True, "password": "pages", "max_capacity": 10})
        room_id = made.json["id"]
        dave = await world.person("dave", connect=True)
        await dave.live.send("JoinRoom", room_id=room_id, password="chapters")
        assert (await dave.live.expect("RoomJoinError"))["reason"] == "Wrong password."
        await dave.join_room(room_id, password="pages")
        rooms = (await dave.call("GET", "/rooms")).json
        assert next(r for r in rooms if r["id"] == room_id)["is_member"] is True


async def test_edits_deletions_reactions_and_pins_reach_the_room(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        bob = await world.person("bob", connect=True)
        for person in (alice, bob):
            await person.join_room(GENERAL)
        await alice.live.send("Chat", message="typo hree", reply_to=None)
        message_id = (await bob.live.expect("UserChat"))["message_id"]

        await alice.live.send("EditMessage", message_id=message_id, message="typo here")
        assert (await bob.live.expect("MessageEdited"))["message"] == "typo here"
        await bob.live.send("EditMessage", message_id=message_id, message="not mine")
        await bob.live.expect("SendRejected", reason="not_allowed")

        await bob.live.send("Reaction", message_id=message_id, emoji="👍")
        update = await alice.live.expect("ReactionUpdate", message_id=message_id)
        assert update["reactions"] == [{"emoji": "👍", "user_ids": [bob.key]}]
        await bob.live.send("Reaction", message_id=message_id, emoji="👍")
        assert (await alice.live.expect("ReactionUpdate"))["reactions"] == []

        await bob.live.send("PinMessage", message_id=message_id)
        pins = (await alice.live.expect("PinsUpdated"))["pins"]
        assert message_id in pins
        await alice.live.send("DeleteMessage", message_id=message_id)
        await bob.live.expect("MessageDeleted", message_id=message_id)
        assert message_id not in (await bob.live.expect("PinsUpdated"))["pins"]

        page = (await bob.call("GET", f"/rooms/{GENERAL}/history")).json
        deleted = next(m for m in page["messages"] if m["id"] == message_id)
        assert deleted["deleted"] is True and deleted["message"] == "" and deleted["edited"] is True


async def test_room_activity_reaches_members_outside_the_room(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        carol = await world.person("carol", connect=True)
        await alice.join_room(GENERAL)
        await alice.live.send("Chat", message="anyone?", reply_to=None)
        await carol.live.expect("RoomActivity", room_id=GENERAL)
        await carol.live.quiet("UserChat")


async def test_private_messages_are_delivered_echoed_and_kept_once(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        bob = await world.person("bob", connect=True)
        await alice.live.send("PrivateChat", to=bob.key, message="psst", id="d-1-1", reply_to=None)
        received = await bob.live.expect("UserPrivateMessage")
        assert received["from"] == alice.key and received["id"] == "d-1-1" and received["ts"]
        sent = await alice.live.expect("PrivateMessageSent")
        assert list(sent) == ["type", "to", "id", "message", "files", "ts", "reply_to"]
        assert sent["to"] == bob.key and sent["ts"] == received["ts"]

        # A resend after a reconnect keeps one copy and echoes again.
        await alice.live.send("PrivateChat", to=bob.key, message="psst", id="d-1-1", reply_to=None)
        await alice.live.expect("PrivateMessageSent", id="d-1-1")
        await bob.live.quiet("UserPrivateMessage")

        await bob.live.send("GetPrivateHistory", peer_id=alice.key)
        history = await bob.live.expect("PrivateHistory", peer_id=alice.key)
        assert [m["id"] for m in history["messages"]].count("d-1-1") == 1
        assert history["can_send"] is True

        await bob.live.send("PrivateReaction", to=alice.key, message_id="d-1-1", emoji="❤️")
        mine = await bob.live.expect("PrivateReactionUpdate")
        theirs = await alice.live.expect("PrivateReactionUpdate")
        assert mine["peer_id"] == alice.key and theirs["peer_id"] == bob.key
        await alice.live.send("EditPrivateMessage", to=bob.key, message_id="d-1-1", message="psst!")
        assert (await bob.live.expect("PrivateMessageEdited"))["peer_id"] == alice.key
        await alice.live.send("DeletePrivateMessage", to=bob.key, message_id="d-1-1")
        await bob.live.expect("PrivateMessageDeleted", message_id="d-1-1")


async def test_private_messages_need_a_contact_or_a_shared_private_room(svc):
    async with World(svc) as world:
        dave = await world.person("dave", connect=True)
        await dave.live.send("PrivateChat", to="db-3", message="hi", id=None, reply_to=None)
        await dave.live.expect("SendRejected", reason="not_a_contact")
        await dave.live.send("GetPrivateHistory", peer_id="db-3")
        assert (await dave.live.expect("PrivateHistory"))["can_send"] is False
        await dave.live.send("PrivateChat", to="db-999", message="hi", id=None, reply_to=None)
        await dave.live.expect("SendRejected", reason="unknown_user")
        # Carol and Alice share the private room "Project X" (and are contacts).
        carol = await world.person("carol", connect=True)
        await carol.live.send("PrivateChat", to="db-1", message="hi", id=None, reply_to=None)
        await carol.live.expect("PrivateMessageSent")


async def test_join_reports_conversations_and_unread_private_messages(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        live = await alice.connect(join=False)
        await live.send("Join", name="Alice Example")
        await live.expect("Connected")
        recent = await live.expect("RecentConversations")
        peers = [c["peer_id"] for c in recent["conversations"]]
        assert peers[0] == "db-2" and "db-3" in peers
        unread = (await live.expect("UnreadPrivateNotifications"))["unread"]
        assert [(u["sender_id"], u["unread_count"]) for u in unread] == [("db-2", 2)]

        await live.send("MarkPrivateRead", peer_id="db-2")
        await live.expect("PrivateRead", peer_id="db-2")
        summary = (await alice.call("GET", "/unread")).json
        assert summary["dms"] == [] and summary["rooms"] == [GENERAL]


async def test_typing_and_mutes(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        bob = await world.person("bob", connect=True)
        for person in (alice, bob):
            await person.join_room(GENERAL)
        await alice.live.send_text("{\"type\":\"Typing\"}")
        typing = await bob.live.expect("Typing")
        assert typing == {"type": "Typing", "from": alice.key, "name": "Alice Example", "room_id": GENERAL}
        await alice.live.send("Typing", to=bob.key)
        assert (await bob.live.expect("Typing"))["room_id"] is None

        await bob.live.send("MuteUser", target=alice.key, muted=True)
        assert (await alice.live.expect("YouWereMuted")) == {"type": "YouWereMuted", "by": "Bob Example", "muted": True}
        await alice.live.send("Chat", message="can you hear me?", reply_to=None)
        await alice.live.expect("UserChat")
        await bob.live.quiet("UserChat")


async def test_rate_limit_rejects_fast_senders(svc):
    svc.settings(rate_limit_count=3, rate_limit_window=60)
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        await alice.join_room(GENERAL)
        for index in range(4):
            await alice.live.send("Chat", message=f"spam {index}", reply_to=None)
        await alice.live.expect("SendRejected", reason="rate_limited")
        assert len([f for f in alice.live.skipped if f.get("type") == "UserChat"]) == 3


async def test_control_push_reaches_a_session_as_sent(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        await alice.live.expect("UnreadPrivateNotifications")
        status, body = svc.control("POST", "/__control/push", {"user": alice.key, "text": "[\"Pong\"]"})
        assert status == 200 and body["sent"] == 1
        assert await alice.live.next_raw() == "[\"Pong\"]"
        svc.control("POST", "/__control/push", {"user": alice.key, "message": {"type": "RoomsChanged", "x": [1]}})
        assert json.loads(await alice.live.next_raw()) == {"type": "RoomsChanged", "x": [1]}


async def test_a_message_seen_in_the_room_is_read_for_who_was_there(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        bob = await world.person("bob", connect=True)
        await alice.join_room(GENERAL)
        await alice.live.expect("RoomHistory", room_id=GENERAL)
        await bob.join_room(GENERAL)
        await bob.live.send("Chat", message="Watched it arrive", reply_to=None)
        heard = await alice.live.expect("UserChat", id=bob.key)
        # Alice comes back later: her read position is past the message.
        await alice.live.send("LeaveRoom")
        await alice.join_room(GENERAL)
        history = await alice.live.expect("RoomHistory")
        seen = next(m for m in history["messages"] if m["id"] == heard["message_id"])
        assert history["last_read"] is not None and history["last_read"] >= seen["ts"]
