"""What the control API records of the clients, for tests that check what a
client sent."""

import asyncio

from people import World


async def test_requests_are_recorded_without_tokens(svc):
    svc.control("DELETE", "/__control/requests")
    async with World(svc) as world:
        alice = await world.person("alice")
        await alice.call("GET", "/rooms/search", params={"q": "gen", "token": "secret"}, headers={"User-Agent": "Moravine/0.1.30"})
        await world.call("GET", "/users/username-available", params={"u": "x"})
        live = await world.open_live(alice.token)
        await live.send("Join", name="Alice Example")
        await live.expect("Connected")
    _, log = svc.control("GET", "/__control/requests")
    login, search, check, ws = log
    assert login["body"] == "{\"email\": \"alice\", \"password\": \"alice-pass\"}" and login["authorization"] is None
    assert (search["path"], search["query"], search["authorization"], search["user"]) == ("/rooms/search", {"q": "gen", "token": "…"}, "bearer", "db-1")
    assert search["user_agent"] == "Moravine/0.1.30" and search["status"] == 200
    assert check["authorization"] is None and check["origin"] == "main"
    assert ws["path"] == "/ws" and ws["query"] == {"token": "…"}
    # The handshake's header names are kept, in order; a plain request has none.
    assert {"Upgrade", "Sec-WebSocket-Key"} <= set(ws["headers"]) and "headers" not in search
    _, log_text = svc.control("GET", "/__control/requests")
    assert alice.token not in str(log_text)


async def test_reset_drops_live_sessions_and_lists_connections(svc):
    async with World(svc) as world:
        bob = await world.person("bob", connect=True)
        await bob.join_room(1)
        _, connections = svc.control("GET", "/__control/connections")
        assert [(c["user"], c["room_id"], c["joined"]) for c in connections] == [("db-2", 1, True)]
        svc.control("POST", "/__control/reset", {"seed": "demo"})
        message = await asyncio.wait_for(bob.live.ws.receive(), 2)
        while message.type.name == "TEXT":
            message = await asyncio.wait_for(bob.live.ws.receive(), 2)
        assert message.type.name in ("CLOSED", "CLOSE", "ERROR")
        assert svc.control("GET", "/__control/connections")[1] == []
        assert (await bob.call("GET", "/user/me")).status == 401


def test_the_browser_follows_the_sign_in_page_to_the_loopback_listener(svc):
    import http.server
    import threading
    import urllib.parse

    seen = []

    class Listener(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            seen.append(urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query))
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(b"signed in")

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Listener)
    thread = threading.Thread(target=server.handle_request, daemon=True)
    thread.start()
    try:
        port = server.server_address[1]
        url = f"{svc.base_url}/auth/google?native=loopback&port={port}"
        status, reply = svc.control("POST", "/__control/browser", {"url": url})
        assert status == 200 and reply["status"] == 200 and reply["body"] == "signed in"
        assert reply["visited"][-1].startswith(f"http://127.0.0.1:{port}/?token=")
        assert len(seen) == 1 and seen[0]["token"][0]
        thread.join(5)
    finally:
        server.server_close()
    status, _ = svc.control("POST", "/__control/browser", {"url": "http://example.test/"})
    assert status == 400


async def test_a_long_room_is_made_with_its_history_read_and_a_reply_to_an_old_message(svc):
    status, made = svc.control("POST", "/__control/rooms", {"name": "Long", "members": ["alice", "bob"], "count": 120, "reply_to": 3})
    assert status == 201
    async with World(svc) as world:
        bob = await world.person("bob")
        newest = (await bob.call("GET", f"/rooms/{made['id']}/history")).json
        assert newest["has_more"] is True
        last = newest["messages"][-1]
        assert last["id"] == made["message_ids"][1]
        assert last["reply_to"]["excerpt"] == "Line 4 of the long history"
        assert last["reply_to"]["sender_name"] == "Bob Example"
        times = [m["ts"] for m in newest["messages"]]
        assert times == sorted(times)
        rooms = (await bob.call("GET", "/rooms")).json
        long_room = next(r for r in rooms if r["id"] == made["id"])
        assert long_room["is_member"] is True and long_room["unread"] is False
    for body in ({"name": "", "members": ["alice"]}, {"name": "X", "members": []}, {"name": "X", "members": ["nobody"]},
                 {"name": "X", "members": ["alice"], "count": -1}, {"name": "X", "members": ["alice"], "count": 5, "reply_to": 5}):
        assert svc.control("POST", "/__control/rooms", body)[0] in (400, 404)
