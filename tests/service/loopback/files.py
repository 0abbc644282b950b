"""Files and pictures: attachment uploads for rooms and private conversations,
downloads, the emoji catalogue with its pictures, and link previews."""

from aiohttp import web

from . import emoji, records
from .account import read_single_part
from .httpkit import Refused, ctx_of, path_int, reply, require_user
from .media import picture_size
from .rooms import member_room
from .state import StoredFile, parse_user_key

async def _store_upload(request, **where):
    ctx = ctx_of(request)
    user = require_user(request)
    filename, content_type, data = await read_single_part(request, "file")
    width, height = picture_size(data) if content_type.startswith("image/") else (None, None)
    stored = StoredFile(
        id=ctx.state.next_id("file"),
        filename=filename,
        mime=content_type,
        data=data,
        uploader=user.id,
        width=width,
        height=height,
        **where,
    )
    ctx.state.files[stored.id] = stored
    return reply(request, records.file_ref(stored), status=201)


async def upload_to_room(request):
    ctx = ctx_of(request)
    member_room(ctx, path_int(request, "room_id"), require_user(request))
    return await _store_upload(request, room_id=path_int(request, "room_id"))


async def upload_to_peer(request):
    ctx = ctx_of(request)
    user = require_user(request)
    peer_id = parse_user_key(request.match_info["peer"])
    if peer_id is None or ctx.state.user_by_id(peer_id) is None:
        raise Refused(404, "No such person.")
    if not ctx.state.may_message(user.id, peer_id):
        raise Refused(403, "You can message people in your contacts, or who share a private room with you.")
    return await _store_upload(request, pair=frozenset((user.id, peer_id)))


def may_read_file(ctx, stored, user):
    if stored.room_id is not None:
        room = ctx.state.rooms.get(stored.room_id)
        return room is not None and user.id in room.members
    return stored.pair is not None and user.id in stored.pair


async def download(request):
    ctx = ctx_of(request)
    user = require_user(request)
    stored = ctx.state.files.get(path_int(request, "file_id"))
    if stored is None or not may_read_file(ctx, stored, user):
        raise Refused(404, "No such file.")
    # Thumbnails ("?thumb=2") are the picture itself: the service has no scaler.
    response = web.Response(body=stored.data, content_type=stored.mime)
    response.headers["Content-Disposition"] = "inline"
    return response


async def emoji_data(request):
    return reply(request, records.emoji_data(emoji.GROUPS, emoji.ENTRIES))


async def emoji_picture(request):
    code = request.match_info["code"]
    if code not in emoji.CHARACTERS:
        raise Refused(404, "No such emoji.")
    # Drawn in the drawing processes the first time (see emoji.py).
    body = await emoji.picture(code)
    return web.Response(body=body, content_type="image/webp")


async def link_preview(request):
    ctx = ctx_of(request)
    require_user(request)
    url = request.query.get("url", "")
    known = ctx.state.link_previews.get(url)
    if known is None:
        # The service reaches no outside web; it only knows the previews it was given.
        return reply(request, records.record(("ok", False), ("preview", None)))
    return reply(request, records.record(("ok", True), ("preview", records.link_preview(url, known))))


async def preview_image(request):
    ctx = ctx_of(request)
    require_user(request)
    stored = ctx.state.preview_images.get(path_int(request, "image_id"))
    if stored is None:
        raise Refused(404, "No such picture.")
    content_type, data = stored
    return web.Response(body=data, content_type=content_type)


def routes():
    return [
        web.post("/rooms/{room_id}/files", upload_to_room),
        web.post("/pm/{peer}/files", upload_to_peer),
        web.get("/files/{file_id}", download),
        web.get("/emoji/data.json", emoji_data),
        web.get("/emoji/{code}.webp", emoji_picture),
        web.get("/link-preview", link_preview),
        web.get("/link-preview/image/{image_id}", preview_image),
    ]
