"""Rooms over REST: the list, search, creating, renaming, leaving, clearing,
invitations, members, pins and history pages, with their rights."""

from people import World

GENERAL, RANDOM, PROJECT, LOCKED = 1, 2, 3, 4

ROOM_KEYS = [
    "id", "name", "is_private", "max_capacity", "user_count", "is_member", "unread", "is_new",
    "last_activity", "created_at", "owner_id", "has_password", "is_owner", "can_delete", "can_manage",
]


async def test_room_list_depends_on_who_asks(svc):
    async with World(svc) as world:
        alice, dave = await world.person("alice"), await world.person("dave")
        mine = {r["id"]: r for r in (await alice.call("GET", "/rooms")).json}
        assert list(mine[GENERAL]) == ROOM_KEYS
        assert mine[PROJECT]["is_private"] and mine[PROJECT]["is_member"]
        assert mine[GENERAL]["is_owner"] and mine[GENERAL]["unread"] and mine[LOCKED]["has_password"]
        theirs = {r["id"]: r for r in (await dave.call("GET", "/rooms")).json}
        assert PROJECT not in theirs
        assert theirs[GENERAL]["can_delete"] is False and theirs[RANDOM]["is_member"] is False
        found = (await dave.call("GET", "/rooms/search", params={"q": "proj"})).json
        assert found == []
        assert [r["name"] for r in (await alice.call("GET", "/rooms/search", params={"q": "PROJ"})).json] == ["Project X"]
        assert (await world.call("GET", "/rooms")).status == 401


async def test_creating_a_room(svc):
    async with World(svc) as world:
        carol = await world.person("carol", connect=True)
        made = await carol.call("POST", "/create-room", json_body={"name": "Book club", "is_private": True, "password": None, "max_capacity": 10})
        assert made.status == 201 and list(made.json) == ["id"]
        await carol.live.expect("RoomsChanged")
        room = next(r for r in (await carol.call("GET", "/rooms")).json if r["id"] == made.json["id"])
        assert room["is_owner"] and room["has_password"] is False and room["user_count"] == 1
        refusals = [
            ({"name": "general"}, 409),
            ({"name": "  "}, 400),
            ({"max_capacity": 1}, 400),
            ({"max_capacity": "10"}, 400),
            ({"is_private": "yes"}, 400),
        ]
        for change, status in refusals:
            body = {"name": "Other", "is_private": False, "password": None, "max_capacity": 10, **change}
            assert (await carol.call("POST", "/create-room", json_body=body)).status == status, change


async def test_rename_clear_and_leave_need_the_right_people(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        carol = await world.person("carol", connect=True)
        refused = await carol.call("PUT", f"/rooms/{GENERAL}/name", json_body={"name": "Mine now"})
        assert refused.status == 403 and refused.json["error"]
        assert (await carol.call("DELETE", f"/rooms/{GENERAL}/history")).status == 403

        assert (await alice.call("PUT", f"/rooms/{GENERAL}/name", json_body={"name": "Town square"})).status == 200
        await carol.live.expect("RoomsChanged")
        assert (await alice.call("DELETE", f"/rooms/{GENERAL}/history")).status == 200
        await carol.live.expect("RoomCleared", room_id=GENERAL)
        page = (await carol.call("GET", f"/rooms/{GENERAL}/history")).json
        assert page == {"messages": [], "has_more": False}

        await carol.join_room(GENERAL)
        assert (await carol.call("POST", f"/rooms/{GENERAL}/leave")).status == 200
        await carol.live.expect("RoomLeft")
        assert (await carol.call("POST", f"/rooms/{GENERAL}/leave")).status == 403
        assert (await carol.call("GET", f"/rooms/{GENERAL}/members")).status == 403


async def test_history_pages_go_back_by_message_id_or_time(svc):
    svc.settings(history_page=20)
    async with World(svc) as world:
        bob = await world.person("bob")
        newest = (await bob.call("GET", f"/rooms/{GENERAL}/history")).json
        assert len(newest["messages"]) == 20 and newest["has_more"] is True
        oldest_id = newest["messages"][0]["id"]
        older = (await bob.call("GET", f"/rooms/{GENERAL}/history", params={"before": oldest_id})).json
        assert older["messages"][-1]["ts"] < newest["messages"][0]["ts"]
        by_time = (await bob.call("GET", f"/rooms/{GENERAL}/history", params={"before_ts": newest["messages"][0]["ts"]})).json
        assert by_time == older
        pages = 2
        page = older
        while page["has_more"]:
            page = (await bob.call("GET", f"/rooms/{GENERAL}/history", params={"before": page["messages"][0]["id"]})).json
            pages += 1
        assert pages == 4 and page["messages"][0]["message"].endswith("(#1)")

        private = (await bob.call("GET", "/pm/db-1/history", params={"before": "nonsense"})).json
        assert [m["sender_id"] for m in private["messages"]][:2] == ["db-1", "db-2"]
        assert (await bob.call("GET", "/pm/guest/history")).status == 404


async def test_members_pins_files_and_search(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        members = (await alice.call("GET", f"/rooms/{GENERAL}/members")).json
        assert [m["name"] for m in members] == ["Alice Example", "Bob Example", "Carol Example", "Dave Example"]
        me = members[0]
        assert me["online"] is True and me["can_message"] is False
        assert members[1]["can_message"] is True and members[3]["can_message"] is False

        pins = (await alice.call("GET", f"/rooms/{GENERAL}/pins")).json
        assert [p["message"] for p in pins][1] == "The view from the office"
        assert pins[1]["files"][0]["width"] == 96

        files = (await alice.call("GET", f"/rooms/{GENERAL}/files")).json
        assert [f["filename"] for f in files] == ["notes.txt", "sunrise.png"]
        assert files[0]["uploader"] == "Alice Example" and files[0]["width"] is None

        hits = (await alice.call("GET", f"/rooms/{GENERAL}/history-search", params={"q": "FRIDAY"})).json
        assert hits and all("friday" in h["message"].lower() for h in hits)
        assert hits[0]["message"] == "Agreed, Friday it is."


async def test_invitations_by_username_and_email(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        dave = await world.person("dave", connect=True)
        joined = await alice.call("POST", f"/rooms/{PROJECT}/invite", json_body={"username": "dave"})
        assert joined.json == {"emailed": False, "joined": True}
        invited = await dave.live.expect("RoomInvited")
        assert invited == {"type": "RoomInvited", "room_id": PROJECT, "name": "Project X", "by": "Alice Example"}
        again = await alice.call("POST", f"/rooms/{PROJECT}/invite", json_body={"username": "dave"})
        assert again.status == 409
        emailed = await alice.call("POST", f"/rooms/{PROJECT}/invite", json_body={"email": "someone@example.test"})
        assert emailed.json == {"emailed": True, "joined": False}
        assert (await alice.call("POST", f"/rooms/{PROJECT}/invite", json_body={"username": "nobody"})).status == 404
        erin = await world.person("erin@example.test", password="erin-pass")
        assert (await erin.call("POST", f"/rooms/{GENERAL}/invite", json_body={"username": "frank"})).status == 403


async def test_rooms_fill_up(svc):
    async with World(svc) as world:
        bob = await world.person("bob")
        made = (await bob.call("POST", "/create-room", json_body={"name": "Pair", "is_private": False, "password": None, "max_capacity": 2})).json
        carol = await world.person("carol", connect=True)
        await carol.join_room(made["id"])
        dave = await world.person("dave", connect=True)
        await dave.live.send("JoinRoom", room_id=made["id"], password=None)
        assert (await dave.live.expect("RoomJoinError"))["reason"] == "This room is full."
