"""The admin lists and actions, and the rights they need."""

import pytest

from people import World

GENERAL, RANDOM = 1, 2


@pytest.mark.parametrize("login", ["carol", "dave"])
async def test_people_without_a_role_are_refused_everywhere(svc, login):
    async with World(svc) as world:
        person = await world.person(login)
        for method, path, body in [
            ("GET", "/admin/rooms", None),
            ("GET", "/admin/users", None),
            ("GET", "/admin/active-users", None),
            ("DELETE", f"/admin/rooms/{GENERAL}", None),
            ("DELETE", "/admin/users/2", None),
            ("GET", "/admin/users/2/export", None),
            ("POST", "/admin/set-role", {"user_id": 2, "role": "user"}),
            ("POST", "/admin/kick", {"room_id": GENERAL, "user_id": 2}),
        ]:
            refused = await person.call(method, path, json_body=body)
            assert refused.status == 403 and refused.json["error"], path
        assert (await world.call("GET", "/admin/rooms")).status == 401


async def test_admin_lists(svc):
    async with World(svc) as world:
        bob = await world.person("bob", connect=True)
        await bob.join_room(RANDOM)
        rooms = (await bob.call("GET", "/admin/rooms")).json
        general = next(r for r in rooms if r["id"] == GENERAL)
        assert (general["name"], general["is_private"], general["creator_name"], general["creator_username"]) == (
            "General", False, "Alice Example", "alice")
        assert general["can_delete"] is True and general["max_capacity"] == 50
        users = (await bob.call("GET", "/admin/users")).json
        assert [u["username"] for u in users][:3] == ["alice", "bob", "carol"]
        assert {"id", "name", "username", "email", "role"} <= set(users[0])
        active = (await bob.call("GET", "/admin/active-users")).json
        assert active == [{"ws_id": active[0]["ws_id"], "name": "Bob Example", "db_id": 2, "room_id": RANDOM, "user_key": "db-2"}]
        assert (await bob.call("GET", "/admin/nothing")).status == 404


async def test_roles_change_only_by_a_superadmin(svc):
    async with World(svc) as world:
        alice, bob = await world.person("alice"), await world.person("bob")
        assert (await bob.call("POST", "/admin/set-role", json_body={"user_id": 3, "role": "admin"})).status == 403
        assert (await alice.call("POST", "/admin/set-role", json_body={"user_id": 3, "role": "admin"})).status == 200
        assert next(u for u in (await alice.call("GET", "/admin/users")).json if u["id"] == 3)["role"] == "admin"
        for body, status in [
            ({"user_id": 3, "role": "king"}, 400),
            ({"user_id": 1, "role": "user"}, 400),
            ({"user_id": 99, "role": "user"}, 404),
            ({"user_id": "3", "role": "user"}, 400),
        ]:
            assert (await alice.call("POST", "/admin/set-role", json_body=body)).status == status, body


async def test_kick_removes_someone_from_a_room_for_a_day(svc):
    async with World(svc) as world:
        bob = await world.person("bob")
        dave = await world.person("dave", connect=True)
        await dave.join_room(GENERAL)
        assert (await bob.call("POST", "/admin/kick", json_body={"room_id": GENERAL, "user_id": 4})).status == 200
        kicked = await dave.live.expect("Kicked")
        assert kicked["reason"]
        await dave.live.send("JoinRoom", room_id=GENERAL, password=None)
        assert "removed" in (await dave.live.expect("RoomJoinError"))["reason"]
        # An admin cannot act on another admin or on a superadmin.
        assert (await bob.call("POST", "/admin/kick", json_body={"room_id": GENERAL, "user_id": 1})).status == 403


async def test_deleting_rooms_and_accounts(svc):
    async with World(svc) as world:
        bob = await world.person("bob")
        carol = await world.person("carol", connect=True)
        await carol.join_room(GENERAL)
        assert (await bob.call("DELETE", f"/admin/rooms/{GENERAL}")).status == 200
        await carol.live.expect("RoomDeleted", room_id=GENERAL)
        assert GENERAL not in [r["id"] for r in (await carol.call("GET", "/rooms")).json]
        assert (await bob.call("DELETE", f"/admin/rooms/{GENERAL}")).status == 404

        export = await bob.call("GET", "/admin/users/3/export")
        assert export.json["account"]["username"] == "carol"
        assert (await bob.call("DELETE", "/admin/users/3")).status == 200
        await carol.live.expect("AccountDeleted")
        assert (await carol.call("GET", "/user/me")).status == 401
        assert 3 not in [u["id"] for u in (await bob.call("GET", "/admin/users")).json]
        assert (await bob.call("DELETE", "/admin/users/1")).status == 403


async def test_the_control_api_shows_what_admin_actions_changed(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        dave = await world.person("dave", connect=True)
        await dave.join_room(GENERAL)
        assert (await alice.call("POST", "/admin/kick", json_body={"room_id": GENERAL, "user_id": 4})).status == 200
        assert (await alice.call("POST", "/admin/set-role", json_body={"user_id": 3, "role": "admin"})).status == 200
        assert (await alice.call("DELETE", f"/admin/rooms/{RANDOM}")).status == 200
        assert (await alice.call("DELETE", "/admin/users/5")).status == 200
    _, rooms = svc.control("GET", "/__control/rooms")
    general = next(r for r in rooms if r["id"] == GENERAL)
    assert general["barred"] == [4] and 4 not in general["members"]
    assert RANDOM not in [r["id"] for r in rooms]
    _, accounts = svc.control("GET", "/__control/accounts")
    by_id = {a["id"]: a for a in accounts}
    assert by_id[3]["role"] == "admin" and by_id[3]["key"] == "db-3"
    assert by_id[5]["active"] is False and by_id[1]["active"] is True
