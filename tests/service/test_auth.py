"""Signing in and up, the move to the account's own origin, username checks,
password reset, the token check, browser sign-in and the account's settings."""

import urllib.parse

from people import World


async def test_password_sign_in_by_email_or_username(svc):
    async with World(svc) as world:
        for login in ("alice", "ALICE@example.test", "@alice"):
            answer = await world.sign_in(login, "alice-pass")
            assert list(answer) == ["token", "user"]
            assert answer["user"]["id"] == 1 and answer["user"]["has_password"] is True
        wrong = await world.call("POST", "/login", json_body={"email": "alice", "password": "nope"})
        assert wrong.status == 401 and wrong.json["error"]
        unknown = await world.call("POST", "/login", json_body={"email": "nobody", "password": "x"})
        assert unknown.status == 401
        broken = await world.call("POST", "/login", data="{\"email\":")
        assert broken.status == 400 and "JSON" in broken.json["error"]


async def test_an_account_kept_elsewhere_is_moved_there_by_409(svc):
    async with World(svc) as world:
        located = await world.call("POST", "/auth/locate", json_body={"login": "frank"})
        assert located.json == {"base_url": svc.alt_base_url}
        moved = await world.call("POST", "/login", json_body={"email": "frank", "password": "frank-pass"})
        assert moved.status == 409 and moved.json["base_url"] == svc.alt_base_url
        answer = await world.sign_in("frank", base_url=svc.alt_base_url)
        # Both origins share one state: the token works on either.
        me = await world.call("GET", "/user/me", token=answer["token"])
        assert me.json["username"] == "frank"
        home = await world.call("POST", "/auth/locate", json_body={"login": "alice"})
        assert home.json == {"base_url": svc.base_url}


async def test_a_foreign_home_origin_is_passed_on_as_it_is(svc):
    svc.control("POST", "/__control/users/db-3", {"home": "http://127.0.0.1:9//"})
    async with World(svc) as world:
        moved = await world.call("POST", "/login", json_body={"email": "carol", "password": "carol-pass"})
        assert moved.status == 409 and moved.json["base_url"] == "http://127.0.0.1:9//"


async def test_sign_up_with_the_form_then_sign_in(svc):
    form = {
        "name": "Gina New",
        "username": "gina",
        "email": "gina@example.test",
        "password": "long-enough",
        "password_confirm": "long-enough",
        "accept_terms": "on",
    }
    async with World(svc) as world:
        refusals = [
            ({"username": "bob"}, 409, "username"),
            ({"username": "x"}, 400, "username"),
            ({"email": "bob@example.test"}, 409, "email"),
            ({"email": "no-at-sign"}, 400, "email"),
            ({"password": "short", "password_confirm": "short"}, 400, "password"),
            ({"password_confirm": "different"}, 400, "password_confirm"),
            ({"accept_terms": None}, 400, "accept_terms"),
        ]
        for change, status, field in refusals:
            fields = {k: v for k, v in {**form, **change}.items() if v is not None}
            reply = await world.call("POST", "/signup", data=urllib.parse.urlencode(fields), headers={"Content-Type": "application/x-www-form-urlencoded"})
            assert (reply.status, reply.json["field"]) == (status, field), change
        made = await world.call("POST", "/signup", data=urllib.parse.urlencode(form), headers={"Content-Type": "application/x-www-form-urlencoded"})
        assert made.status == 201
        answer = await world.sign_in("gina", "long-enough")
        assert answer["user"]["name"] == "Gina New" and answer["user"]["role"] == "user"
        # The address may be left out.
        bare = {**form, "username": "hal", "email": ""}
        made = await world.call("POST", "/signup", data=urllib.parse.urlencode(bare), headers={"Content-Type": "application/x-www-form-urlencoded"})
        assert made.status == 201
        answer = await world.sign_in("hal", "long-enough")
        assert answer["user"].get("email") in (None, "")


async def test_username_availability_needs_no_token(svc):
    async with World(svc) as world:
        cases = [
            ("newname", True, None),
            ("Bob", False, "That username is taken."),
            ("no spaces", False, "Usernames are 3 to 20 letters, digits or underscores."),
        ]
        for name, available, reason in cases:
            reply = await world.call("GET", "/users/username-available", params={"u": name})
            assert reply.json == {"available": available, "reason": reason}, name
        missing = await world.call("GET", "/users/username-available")
        assert missing.status == 400


async def test_password_reset_answers_alike_and_limits_repeats(svc):
    svc.settings(reset_limit=2)
    async with World(svc) as world:
        for login in ("alice", "nobody-here"):
            reply = await world.call("POST", "/password-reset/request", json_body={"login": login})
            assert reply.status == 204 and reply.text == ""
        await world.call("POST", "/password-reset/request", json_body={"login": "alice"})
        limited = await world.call("POST", "/password-reset/request", json_body={"login": "alice"})
        assert limited.status == 429 and limited.json["error"]
        _, mails = svc.control("GET", "/__control/outbox")
        assert [m["to"] for m in mails] == ["alice@example.test", "alice@example.test"]


async def test_token_check(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        me = await alice.call("GET", "/user/me")
        assert list(me.json) == ["id", "name", "role", "photo_url", "email", "username", "theme", "email_reminder", "has_password"]
        for header in ({}, {"Authorization": "Bearer wrong"}, {"Authorization": "Basic abc"}):
            refused = await world.call("GET", "/user/me", headers=header)
            assert refused.status == 401 and refused.json["error"]


async def test_browser_sign_in_returns_only_to_the_loopback_listener(svc):
    async with World(svc) as world:
        reply = await world.call("GET", "/auth/google", params={"native": "loopback", "port": "5555"})
        assert reply.status == 302
        target = urllib.parse.urlsplit(reply.headers["Location"])
        assert (target.scheme, target.hostname, target.port) == ("http", "127.0.0.1", 5555)
        token = urllib.parse.parse_qs(target.query)["token"][0]
        assert "state" not in urllib.parse.parse_qs(target.query)
        assert (await world.call("GET", "/user/me", token=token)).json["username"] == "alice"
        # The attempt's state comes back as it was sent.
        reply = await world.call("GET", "/auth/google", params={"native": "loopback", "port": "5555", "state": "a1/b2+c"})
        assert urllib.parse.parse_qs(urllib.parse.urlsplit(reply.headers["Location"]).query)["state"] == ["a1/b2+c"]
        for params in ({"native": "loopback", "port": "99999"}, {"port": "5555"}, {"native": "loopback", "port": "x"}):
            assert (await world.call("GET", "/auth/google", params=params)).status == 400


async def test_profile_changes_reach_the_people_who_know_the_user(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        bob = await world.person("bob", connect=True)
        saved = await alice.call("POST", "/update-profile", json_body={"name": "Alice Renamed", "email": "", "username": "alice2"})
        assert saved.json["username"] == "alice2" and saved.json["email"] is None
        change = await bob.live.expect("UserProfileChanged", id="db-1")
        assert change["name"] == "Alice Renamed" and change["photo_url"] is None
        taken = await alice.call("POST", "/update-profile", json_body={"name": "A", "email": "", "username": "bob"})
        assert taken.status == 409
        empty = await alice.call("POST", "/update-profile", json_body={"name": " ", "email": "", "username": "alice2"})
        assert empty.status == 400

        assert (await alice.call("POST", "/user/username", json_body={"username": "Alice_3"})).json == {"username": "alice_3"}
        assert (await alice.call("POST", "/user/username", json_body={"username": "carol"})).status == 409


async def test_theme_terms_and_push_devices(svc):
    async with World(svc) as world:
        carol = await world.person("carol", connect=True)
        assert (await carol.call("PUT", "/user/theme", json_body={"theme": "paper"})).status == 200
        assert (await carol.live.expect("ThemeChanged"))["theme"] == "paper"
        assert (await carol.call("PUT", "/user/theme", json_body={"theme": "neon"})).status == 400
        assert (await carol.call("GET", "/user/me")).json["theme"] == "paper"
        assert (await carol.call("POST", "/user/accept-terms")).status == 200
        assert (await carol.call("POST", "/push/device", json_body={"token": "t", "platform": "linux"})).status == 200
        assert (await carol.call("POST", "/push/device", json_body={"token": 1, "platform": "linux"})).status == 400


async def test_deleting_the_account_needs_the_password_or_the_username(svc):
    async with World(svc) as world:
        bob = await world.person("bob", connect=True)
        for body, field in (({}, "password"), ({"password": "wrong"}, "password")):
            refused = await bob.call("DELETE", "/user/me", json_body=body)
            assert (refused.status, refused.json["field"]) == (403, field)
        done = await bob.call("DELETE", "/user/me", json_body={"password": "bob-pass"})
        assert done.status == 200
        await bob.live.expect("AccountDeleted")
        assert (await bob.call("GET", "/user/me")).status == 401

        status, made = svc.control("POST", "/__control/users", {"name": "No Password", "username": "nopass", "token": True})
        assert status == 201
        for body, expected in (({"confirm": "someone"}, 403), ({"confirm": "nopass"}, 200)):
            reply = await world.call("DELETE", "/user/me", token=made["token"], json_body=body)
            assert reply.status == expected


async def test_data_export_holds_the_account_and_its_messages(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        export = await alice.call("GET", "/user/me/export")
        assert export.headers["Content-Disposition"].startswith("attachment")
        data = export.json
        assert data["account"]["id"] == 1 and "password" not in str(data["account"]).lower().replace("has_password", "")
        assert data["room_messages"] and data["private_messages"]
