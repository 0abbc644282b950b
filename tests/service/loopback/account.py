"""The signed-in account: username, profile and photo, theme, terms, push
devices, data export and deletion."""

from aiohttp import web

from . import records
from .auth import check_email, check_username
from .httpkit import Refused, ctx_of, json_object, ok, reply, require_user, text_field
from .jsonwire import frame
from .media import picture_size
from .state import THEMES, secret_matches

PHOTO_TYPES = {"image/png": "png", "image/jpeg": "jpg", "image/gif": "gif", "image/webp": "webp"}


class Refused413(Refused):
    """Too large: answered without an "error" member, so that the client words it."""
    def __init__(self):
        super().__init__(413, "")
        self.body = {"message": "Payload too large"}


async def read_single_part(request, name):
    """The one part `name` of a multipart upload: (filename, content type, bytes)."""
    ctx = ctx_of(request)
    if not request.content_type.startswith("multipart/"):
        raise Refused(400, "Expected a multipart form.")
    reader = await request.multipart()
    parts = []
    found = None
    async for part in reader:
        data = await part.read(decode=False)
        if len(data) > ctx.settings["max_upload"]:
            request["parts"] = parts + [{"name": part.name, "filename": part.filename, "size": len(data)}]
            raise Refused413()
        content_type = part.headers.get("Content-Type", "application/octet-stream")
        parts.append({"name": part.name, "filename": part.filename, "content_type": content_type, "size": len(data)})
        if part.name == name and found is None:
            found = (part.filename or "file", content_type, data)
    request["parts"] = parts
    if found is None:
        raise Refused(400, f"The form has no part \"{name}\".")
    return found


async def set_username(request):
    ctx = ctx_of(request)
    user = require_user(request)
    body = await json_object(request)
    user.username = check_username(ctx, text_field(body, "username").strip(), except_id=user.id)
    return reply(request, records.record(("username", user.username)))


async def save_theme(request):
    ctx = ctx_of(request)
    user = require_user(request)
    body = await json_object(request)
    theme = text_field(body, "theme")
    if theme not in THEMES:
        raise Refused(400, "Unknown theme.")
    user.theme = theme
    ctx.hub.send_user(user.id, frame("ThemeChanged", theme=theme))
    return ok(request)


async def accept_terms(request):
    require_user(request).accepted_terms = True
    return ok(request)


async def push_device(request):
    user = require_user(request)
    body = await json_object(request)
    device = {"token": text_field(body, "token"), "platform": text_field(body, "platform")}
    if device not in user.push_devices:
        user.push_devices.append(device)
    return ok(request)


def announce_profile(ctx, user, name=None, photo_url=None):
    update = frame("UserProfileChanged", id=user.key, name=name, photo_url=photo_url)
    ctx.hub.send_users(ctx.state.related_users(user.id), update)


async def update_profile(request):
    ctx = ctx_of(request)
    user = require_user(request)
    body = await json_object(request)
    name = text_field(body, "name").strip()
    email = text_field(body, "email").strip()
    username = text_field(body, "username").strip()
    if not name:
        raise Refused(400, "Please enter your name.", field="name")
    email = check_email(ctx, email, except_id=user.id) if email else None
    username = check_username(ctx, username, except_id=user.id)
    user.name, user.email, user.username = name, email, username
    if email:
        user.email_reminder = False
    announce_profile(ctx, user, name=name)
    return reply(request, {"ok": True, "name": name, "email": email, "username": username})


async def upload_photo(request):
    ctx = ctx_of(request)
    user = require_user(request)
    _, content_type, data = await read_single_part(request, "photo")
    width, _ = picture_size(data)
    if width is None or content_type not in PHOTO_TYPES:
        raise Refused(400, "That file is not a picture.")
    path = f"/uploads/photos/{user.id}-{ctx.state.next_id('photo')}.{PHOTO_TYPES[content_type]}"
    ctx.state.photos[path] = (content_type, data)
    user.photo_url = path
    announce_profile(ctx, user, photo_url=path)
    return reply(request, {"photo_url": path})


async def picture(request):
    """Avatars and profile photos: public, like the addresses the client shows."""
    stored = ctx_of(request).state.photos.get(request.path)
    if stored is None:
        raise Refused(404, "No such picture.")
    content_type, data = stored
    return web.Response(body=data, content_type=content_type)


def export_of(ctx, user):
    state = ctx.state
    return {
        "account": records.user_info(user),
        "rooms": [room.name for room in state.rooms.values() if user.id in room.members],
        "room_messages": [
            records.chat_entry(state, m) for room in state.rooms.values() for m in room.messages if m.sender == user.id
        ],
        "private_messages": [records.pm_entry(state, m) for m in state.private if user.id in (m.sender, m.recipient)],
        "contacts": [c.other(user.id) for c in state.contacts.values() if c.involves(user.id) and c.status == "accepted"],
    }


def export_response(ctx, user):
    response = web.json_response(export_of(ctx, user))
    response.headers["Content-Disposition"] = "attachment; filename=\"export.json\""
    return response


async def export_mine(request):
    return export_response(ctx_of(request), require_user(request))


async def end_account(ctx, user):
    """Deletes an account and tells its live sessions before they are dropped."""
    ctx.hub.send_user(user.id, frame("AccountDeleted"))
    ctx.state.delete_user(user)
    for room in ctx.state.rooms.values():
        ctx.hub.send_room(room.id, frame("RoomMembersChanged", room_id=room.id))
    for connection in ctx.hub.of_user(user.id):
        connection.close_soon()


async def delete_me(request):
    ctx = ctx_of(request)
    user = require_user(request)
    body = await json_object(request, allow_empty=True)
    if user.password_hash is not None:
        if not secret_matches(user.password_hash, body.get("password") if isinstance(body.get("password"), str) else None):
            raise Refused(403, "That password is not right.", field="password")
    elif body.get("confirm") != user.username or not user.username:
        raise Refused(403, "That is not your username.", field="confirm")
    await end_account(ctx, user)
    return ok(request)


def routes():
    return [
        web.post("/user/username", set_username),
        web.put("/user/theme", save_theme),
        web.post("/user/accept-terms", accept_terms),
        web.post("/push/device", push_device),
        web.post("/update-profile", update_profile),
        web.post("/upload-profile-photo", upload_photo),
        web.get("/uploads/{tail:.+}", picture),
        web.get("/user/me/export", export_mine),
        web.delete("/user/me", delete_me),
    ]
