"""Contacts and people: rows seen from both sides, the request round trip with
its live events, nicknames, removal, presence and the people search."""

from people import World

ROW_KEYS = ["id", "user_id", "username", "name", "photo_url", "role", "nickname", "status", "direction", "online"]


async def test_contact_rows_are_seen_from_the_asking_side(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        rows = {r["user_id"]: r for r in (await alice.call("GET", "/contacts")).json}
        assert list(rows[2]) == ROW_KEYS
        assert (rows[2]["status"], rows[2]["direction"]) == ("accepted", "outgoing")
        assert (rows[4]["status"], rows[4]["direction"]) == ("pending", "incoming")
        assert (rows[5]["status"], rows[5]["direction"], rows[5]["username"]) == ("pending", "outgoing", None)
        carol = await world.person("carol")
        carol_rows = {r["user_id"]: r for r in (await carol.call("GET", "/contacts")).json}
        # A nickname is seen only by the person who gave it.
        assert rows[3]["nickname"] == "Caz" and carol_rows[1]["nickname"] is None


async def test_request_accept_and_remove_with_live_events(svc):
    async with World(svc) as world:
        bob = await world.person("bob", connect=True)
        carol = await world.person("carol", connect=True)
        asked = await bob.call("POST", "/contacts/request", json_body={"username": "carol"})
        assert asked.json == {"status": "pending"}
        request = await carol.live.expect("ContactRequest")
        assert request["from"] == {"id": 2, "username": "bob", "name": "Bob Example", "photo_url": "/uploads/avatars/2.png"}
        assert (await bob.call("POST", "/contacts/request", json_body={"user_id": 3})).json == {"status": "pending"}

        row = next(r for r in (await carol.call("GET", "/contacts")).json if r["user_id"] == 2)
        assert (await bob.call("POST", f"/contacts/{row['id']}/accept")).status == 409
        assert (await carol.call("POST", f"/contacts/{row['id']}/accept")).status == 200
        assert (await bob.live.expect("ContactAccepted"))["by"]["id"] == 3
        assert (await bob.call("POST", "/contacts/request", json_body={"username": "carol"})).json == {"status": "accepted"}

        assert (await carol.call("PUT", f"/contacts/{row['id']}/nickname", json_body={"nickname": "  Bobby "})).status == 200
        rows = (await carol.call("GET", "/contacts")).json
        assert next(r for r in rows if r["user_id"] == 2)["nickname"] == "Bobby"
        await carol.call("PUT", f"/contacts/{row['id']}/nickname", json_body={"nickname": "   "})
        assert next(r for r in (await carol.call("GET", "/contacts")).json if r["user_id"] == 2)["nickname"] is None

        assert (await carol.call("DELETE", f"/contacts/{row['id']}")).status == 200
        assert (await bob.live.expect("ContactRemoved")) == {"type": "ContactRemoved", "by": 3}
        assert (await carol.call("DELETE", f"/contacts/{row['id']}")).status == 404


async def test_asking_back_accepts_and_bad_requests_are_refused(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        dave = await world.person("dave", connect=True)
        # Dave asked Alice in the seed; Alice asking back makes them contacts.
        assert (await alice.call("POST", "/contacts/request", json_body={"user_id": 4})).json == {"status": "accepted"}
        await dave.live.expect("ContactAccepted")
        for body, status in (({"username": "alice"}, 400), ({"username": "ghost"}, 404), ({"user_id": "4"}, 400)):
            assert (await alice.call("POST", "/contacts/request", json_body=body)).status == status
        others = (await alice.call("GET", "/contacts")).json
        assert (await dave.call("DELETE", f"/contacts/{next(r['id'] for r in others if r['user_id'] == 2)}")).status == 404


async def test_presence_follows_the_first_and_last_session(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        bob = await world.person("bob")
        first = await bob.connect()
        await alice.live.expect("ContactPresence", user_id=2, online=True)
        second = await world.open_live(bob.token)
        await second.send("Join", name="Bob Example")
        await second.expect("Connected")
        await first.close()
        await alice.live.quiet("ContactPresence")
        assert next(r for r in (await alice.call("GET", "/contacts")).json if r["user_id"] == 2)["online"] is True
        await second.close()
        await alice.live.expect("ContactPresence", user_id=2, online=False)


async def test_people_search_and_profiles(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        hits = (await alice.call("GET", "/users/search", params={"q": "example"})).json
        assert [h["id"] for h in hits] == [2, 3, 4, 5, 6]
        assert all(h["email"] is None for h in hits)
        assert list(hits[0]) == ["id", "name", "email", "photo_url", "username"]
        by_mail = (await alice.call("GET", "/users/search", params={"q": "carol@example.test"})).json
        assert [(h["id"], h["email"]) for h in by_mail] == [(3, "carol@example.test")]
        assert [h["id"] for h in (await alice.call("GET", "/users/search", params={"q": "@dav"})).json] == [4]
        assert (await alice.call("GET", "/users/search", params={"q": ""})).json == []

        profile = (await alice.call("GET", "/users/3")).json
        assert profile["name"] == "Carol Example" and profile["can_message"] is True
        assert (await alice.call("GET", "/users/77")).status == 404
        assert (await alice.call("GET", "/users/x")).status == 404


async def test_ice_servers_come_from_the_settings(svc):
    svc.settings(ice_servers=[{"urls": ["turn:127.0.0.1:3478"], "username": "u", "credential": "c"}, {"urls": []}])
    async with World(svc) as world:
        alice = await world.person("alice")
        answer = (await alice.call("GET", "/calls/ice-servers")).json
        assert answer == {
            "ice_servers": [
                {"urls": ["turn:127.0.0.1:3478"], "username": "u", "credential": "c"},
                {"urls": [], "username": "", "credential": ""},
            ]
        }
