"""Files and pictures: attachment uploads for rooms and private conversations,
downloads, the emoji catalogue with its pictures, and link previews."""

from aiohttp import web

from . import records
from .account import read_single_part
from .httpkit import Refused, ctx_of, path_int, reply, require_user
from .media import colour_of, picture_size, webp_solid
from .rooms import member_room
from .state import StoredFile, parse_user_key

EMOJI_GROUPS = ["Smileys & Emotion", "People & Body", "Animals & Nature", "Food & Drink", "Activities", "Objects", "Symbols"]

# key, character, name, further words, group
EMOJI = [
    ("grinning", "😀", "grinning face", ["smile", "happy"], 0),
    ("joy", "😂", "face with tears of joy", ["laugh", "lol"], 0),
    ("smile", "😊", "smiling face with smiling eyes", ["blush"], 0),
    ("wink", "😉", "winking face", [], 0),
    ("thinking", "🤔", "thinking face", ["hmm"], 0),
    ("heart_eyes", "😍", "smiling face with heart-eyes", ["love"], 0),
    ("cry", "😢", "crying face", ["sad", "tear"], 0),
    ("thumbsup", "👍", "thumbs up", ["yes", "ok", "+1"], 1),
    ("thumbsdown", "👎", "thumbs down", ["no", "-1"], 1),
    ("clap", "👏", "clapping hands", ["applause"], 1),
    ("wave", "👋", "waving hand", ["hello", "bye"], 1),
    ("pray", "🙏", "folded hands", ["please", "thanks"], 1),
    ("facepalm", "🤦\u200d♂️", "man facepalming", ["doh"], 1),
    ("dog", "🐶", "dog face", ["puppy"], 2),
    ("cat", "🐱", "cat face", ["kitten"], 2),
    ("tree", "🌳", "deciduous tree", ["nature"], 2),
    ("pizza", "🍕", "pizza", ["food"], 3),
    ("coffee", "☕", "hot beverage", ["tea", "drink"], 3),
    ("cake", "🎂", "birthday cake", ["party"], 3),
    ("soccer", "⚽", "soccer ball", ["football"], 4),
    ("tada", "🎉", "party popper", ["celebrate", "hooray"], 4),
    ("bulb", "💡", "light bulb", ["idea"], 5),
    ("rocket", "🚀", "rocket", ["launch", "ship"], 5),
    ("heart", "❤️", "red heart", ["love"], 6),
    ("check", "✅", "check mark button", ["done", "yes"], 6),
    ("x", "❌", "cross mark", ["no", "wrong"], 6),
    ("keycap_1", "1️⃣", "keycap: 1", ["one"], 6),
]

EMOJI_PICTURE_SIZE = 64


def emoji_code(character):
    """The picture code of an emoji: its code points in lower-case hex joined by
    "-", without the variation selector U+FE0F."""
    return "-".join(f"{ord(c):x}" for c in character if ord(c) != 0xFE0F)


EMOJI_CODES = {emoji_code(entry[1]) for entry in EMOJI}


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
    entries = [{"k": k, "c": c, "n": n, "w": w, "g": g} for k, c, n, w, g in EMOJI]
    return reply(request, records.emoji_data(EMOJI_GROUPS, entries))


async def emoji_picture(request):
    code = request.match_info["code"]
    if code not in EMOJI_CODES:
        raise Refused(404, "No such emoji.")
    r, g, b = colour_of(code)
    return web.Response(body=webp_solid(EMOJI_PICTURE_SIZE, EMOJI_PICTURE_SIZE, (r, g, b, 255)), content_type="image/webp")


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
