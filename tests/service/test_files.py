"""Uploads, file messages, downloads and their rights, profile photos and link
previews."""

import aiohttp

from loopback.media import picture_size, png
from people import World

GENERAL = 1


def form(name, filename, data, content_type):
    body = aiohttp.FormData()
    body.add_field(name, data, filename=filename, content_type=content_type)
    return body


async def test_room_upload_then_file_message(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        bob = await world.person("bob", connect=True)
        for person in (alice, bob):
            await person.join_room(GENERAL)
        picture = png(40, 30, lambda x, y: (x, y, 0, 255))
        uploaded = await alice.call("POST", f"/rooms/{GENERAL}/files", data=form("file", "dot.png", picture, "image/png"))
        assert uploaded.status == 201
        ref = uploaded.json
        assert ref == {"id": ref["id"], "filename": "dot.png", "mime": "image/png", "size": len(picture), "width": 40, "height": 30}
        _, log = svc.control("GET", "/__control/requests")
        assert log[-1]["parts"] == [{"name": "file", "filename": "dot.png", "content_type": "image/png", "size": len(picture)}]

        await alice.live.send("FileMessage", file_ids=[ref["id"]], message=None, reply_to=None)
        news = await bob.live.expect("UserFile")
        assert list(news) == ["type", "id", "message_id", "files", "message", "reply_to"]
        assert news["files"] == [ref] and news["message"] == ""
        await bob.live.send("FileMessage", file_ids=[ref["id"]], message="mine now", reply_to=None)
        await bob.live.expect("SendRejected", reason="bad_file")

        download = await bob.call("GET", f"/files/{ref['id']}", params={"thumb": "2"})
        assert download.status == 200 and download.headers["Content-Type"] == "image/png"
        dave = await world.person("erin@example.test", password="erin-pass")
        assert (await dave.call("GET", f"/files/{ref['id']}")).status == 404
        assert (await world.call("GET", f"/files/{ref['id']}")).status == 401


async def test_uploads_are_refused_when_too_large_or_malformed(svc):
    svc.settings(max_upload=1000)
    async with World(svc) as world:
        alice = await world.person("alice")
        big = await alice.call("POST", f"/rooms/{GENERAL}/files", data=form("file", "big.bin", b"x" * 2000, "application/octet-stream"))
        assert big.status == 413 and "error" not in big.json
        wrong_part = await alice.call("POST", f"/rooms/{GENERAL}/files", data=form("upload", "a.txt", b"hi", "text/plain"))
        assert wrong_part.status == 400
        not_multipart = await alice.call("POST", f"/rooms/{GENERAL}/files", json_body={"file": "x"})
        assert not_multipart.status == 400
        erin = await world.person("erin@example.test", password="erin-pass")
        assert (await erin.call("POST", f"/rooms/{GENERAL}/files", data=form("file", "a.txt", b"hi", "text/plain"))).status == 403


async def test_private_upload_and_private_file(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        bob = await world.person("bob", connect=True)
        ref = (await alice.call("POST", "/pm/db-2/files", data=form("file", "a.txt", b"hello", "text/plain"))).json
        assert ref["width"] is None
        await alice.live.send("PrivateFile", to="db-2", file_ids=[ref["id"]], message="see attached", id="d-9-1", reply_to=None)
        received = await bob.live.expect("UserPrivateFile")
        assert list(received) == ["type", "from", "id", "files", "message", "ts", "reply_to"]
        assert received["files"][0]["id"] == ref["id"]
        assert (await bob.call("GET", f"/files/{ref['id']}")).text == "hello"
        refused = await alice.call("POST", "/pm/db-4/files", data=form("file", "a.txt", b"x", "text/plain"))
        assert refused.status == 403


async def test_profile_photo(svc):
    async with World(svc) as world:
        carol = await world.person("carol")
        alice = await world.person("alice", connect=True)
        photo = png(8, 8, lambda x, y: (255, 0, 0, 255))
        uploaded = await carol.call("POST", "/upload-profile-photo", data=form("photo", "photo.jpg", photo, "image/png"))
        url = uploaded.json["photo_url"]
        assert url.startswith("/uploads/photos/")
        change = await alice.live.expect("UserProfileChanged", id="db-3")
        assert change["photo_url"] == url and change["name"] is None
        fetched = await world.call("GET", url)
        assert fetched.status == 200
        assert (await carol.call("GET", "/user/me")).json["photo_url"] == url
        not_picture = await carol.call("POST", "/upload-profile-photo", data=form("photo", "a.txt", b"text", "image/png"))
        assert not_picture.status == 400


async def test_link_previews(svc):
    svc.control("POST", "/__control/link-previews", {"url": "https://x.test/", "title": "X", "site": None})
    async with World(svc) as world:
        alice = await world.person("alice")
        known = (await alice.call("GET", "/link-preview", params={"url": "https://example.org/"})).json
        assert known["ok"] is True and list(known["preview"]) == ["url", "title", "description", "site", "image"]
        image = known["preview"]["image"]
        assert (await alice.call("GET", image)).status == 200
        assert (await world.call("GET", image)).status == 401
        added = (await alice.call("GET", "/link-preview", params={"url": "https://x.test/"})).json
        assert added["preview"]["title"] == "X" and added["preview"]["description"] is None
        assert (await alice.call("GET", "/link-preview", params={"url": "https://unknown.test/"})).json == {"ok": False, "preview": None}
