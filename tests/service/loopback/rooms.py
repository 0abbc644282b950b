"""Rooms: the list and search, creating, renaming, leaving, clearing and
inviting over REST; joining and leaving on the live session; members, pins,
shared files and history pages."""

import time

from aiohttp import web

from . import records
from .httpkit import Refused, bool_field, ctx_of, int_field, json_object, ok, path_int, reply, require_user, text_field
from .jsonwire import frame
from .state import Room, hash_secret, now_ts, secret_matches

MAX_ROOM_NAME = 64
MAX_CAPACITY = 1000
SEARCH_LIMIT = 50


def room_or_404(ctx, room_id, viewer):
    room = ctx.state.rooms.get(room_id)
    if room is None or not ctx.state.room_visible(room, viewer):
        raise Refused(404, "No such room.")
    return room


def member_room(ctx, room_id, viewer):
    room = room_or_404(ctx, room_id, viewer)
    require_member(room, viewer)
    return room


def require_member(room, user):
    if user.id not in room.members:
        raise Refused(403, "Only members of this room can do that.")


def notify_rooms_changed(ctx, room):
    """Listed rooms change everyone's room list; other private ones only their members'."""
    changed = frame("RoomsChanged")
    if room.is_private and room.password_hash is None:
        ctx.hub.send_users(room.members, changed)
    else:
        for connection in list(ctx.hub.connections.values()):
            if connection.joined:
                connection.send(changed)


def members_changed(ctx, room):
    ctx.hub.send_users(room.members, frame("RoomMembersChanged", room_id=room.id))


async def list_rooms(request):
    ctx = ctx_of(request)
    user = require_user(request)
    rooms = [r for r in ctx.state.rooms.values() if ctx.state.room_listed(r, user)]
    return reply(request, [records.room_info(ctx.state, r, user) for r in rooms])


async def search_rooms(request):
    ctx = ctx_of(request)
    user = require_user(request)
    query = request.query.get("q", "").strip().lower()
    found = [
        r
        for r in ctx.state.rooms.values()
        if ctx.state.room_listed(r, user) and query in r.name.lower()
    ]
    return reply(request, [records.room_info(ctx.state, r, user) for r in found[:SEARCH_LIMIT]])


def check_room_name(ctx, name, except_id=None):
    name = name.strip()
    if not name:
        raise Refused(400, "Please give the room a name.")
    if len(name) > MAX_ROOM_NAME:
        raise Refused(400, f"Room names are at most {MAX_ROOM_NAME} characters.")
    if any(r.name.lower() == name.lower() and r.id != except_id for r in ctx.state.rooms.values()):
        raise Refused(409, "A room with that name already exists.")
    return name


async def create_room(request):
    ctx = ctx_of(request)
    user = require_user(request)
    body = await json_object(request)
    name = check_room_name(ctx, text_field(body, "name"))
    is_private = bool_field(body, "is_private")
    password = text_field(body, "password", required=False)
    capacity = int_field(body, "max_capacity")
    if not 2 <= capacity <= MAX_CAPACITY:
        raise Refused(400, f"The capacity must be between 2 and {MAX_CAPACITY}.")
    now = now_ts()
    room = Room(
        id=ctx.state.next_id("room"),
        name=name,
        is_private=is_private,
        password_hash=hash_secret(password) if password else None,
        max_capacity=capacity,
        owner_id=user.id,
        created_at=now,
        last_activity=now,
    )
    room.members[user.id] = now
    ctx.state.rooms[room.id] = room
    notify_rooms_changed(ctx, room)
    return reply(request, records.record(("id", room.id)), status=201)


async def members(request):
    ctx = ctx_of(request)
    user = require_user(request)
    room = member_room(ctx, path_int(request, "room_id"), user)
    people = [ctx.state.users[uid] for uid in room.members if uid in ctx.state.users]
    return reply(request, [records.member_info(ctx.state, p, user, ctx.hub.online(p.id)) for p in people])


async def pins(request):
    ctx = ctx_of(request)
    user = require_user(request)
    room = member_room(ctx, path_int(request, "room_id"), user)
    pinned = [ctx.state.find_message(room, mid) for mid in room.pins]
    return reply(request, [records.chat_entry(ctx.state, m) for m in pinned if m is not None])


async def room_files(request):
    ctx = ctx_of(request)
    user = require_user(request)
    room = member_room(ctx, path_int(request, "room_id"), user)
    files = [f for f in ctx.state.files.values() if f.room_id == room.id]
    files.sort(key=lambda f: f.id, reverse=True)
    return reply(request, [records.room_file(ctx.state, f) for f in files])


def history_page(messages, before, before_ts, size):
    """The newest `size` messages older than `before` (an id) or `before_ts`."""
    end = len(messages)
    if before is not None:
        for index, message in enumerate(messages):
            if message.id == before:
                end = index
                break
        else:
            before = None
    if before is None and before_ts is not None:
        end = sum(1 for m in messages if m.ts < before_ts)
    start = max(0, end - size)
    return messages[start:end], start > 0


async def older_history(request):
    ctx = ctx_of(request)
    user = require_user(request)
    room = member_room(ctx, path_int(request, "room_id"), user)
    page, has_more = history_page(
        room.messages, request.query.get("before"), request.query.get("before_ts"), ctx.settings["history_page"]
    )
    return reply(request, records.page([records.chat_entry(ctx.state, m) for m in page], has_more))


async def search_history(request):
    ctx = ctx_of(request)
    user = require_user(request)
    room = member_room(ctx, path_int(request, "room_id"), user)
    query = request.query.get("q", "").strip().lower()
    if not query:
        return reply(request, [])
    hits = [m for m in reversed(room.messages) if not m.deleted and query in m.message.lower()]
    return reply(request, [records.chat_entry(ctx.state, m) for m in hits[:SEARCH_LIMIT]])


async def leave(request):
    ctx = ctx_of(request)
    user = require_user(request)
    room = room_or_404(ctx, path_int(request, "room_id"), user)
    require_member(room, user)
    del room.members[user.id]
    room.read_seq.pop(user.id, None)
    for connection in ctx.hub.of_user(user.id):
        if connection.room_id == room.id:
            leave_current(ctx, connection)
    members_changed(ctx, room)
    return ok(request)


def managed_room(request, refusal):
    """The room of the path, for its owner or an administrator only."""
    ctx = ctx_of(request)
    user = require_user(request)
    room = room_or_404(ctx, path_int(request, "room_id"), user)
    if not ctx.state.can_manage_room(room, user):
        raise Refused(403, refusal)
    return room


async def rename(request):
    ctx = ctx_of(request)
    room = managed_room(request, "Only the room's owner can rename it.")
    body = await json_object(request)
    room.name = check_room_name(ctx, text_field(body, "name"), except_id=room.id)
    notify_rooms_changed(ctx, room)
    return ok(request)


async def clear_history(request):
    ctx = ctx_of(request)
    room = managed_room(request, "Only the room's owner can clear its history.")
    room.messages.clear()
    room.pins.clear()
    room.last_activity = ""
    cleared = frame("RoomCleared", room_id=room.id)
    ctx.hub.send_users(room.members, cleared)
    return ok(request)


async def invite(request):
    ctx = ctx_of(request)
    user = require_user(request)
    room = room_or_404(ctx, path_int(request, "room_id"), user)
    require_member(room, user)
    body = await json_object(request)
    if "username" in body:
        invitee = ctx.state.user_by_login(text_field(body, "username").strip().lstrip("@"))
        if invitee is None or not invitee.username:
            raise Refused(404, "Nobody has that username.")
        email = None
    else:
        email = text_field(body, "email").strip()
        if "@" not in email:
            raise Refused(400, "Please enter a valid e-mail address.")
        invitee = next((u for u in ctx.state.users.values() if u.active and u.email and u.email.lower() == email.lower()), None)
    if invitee is None:
        ctx.state.outbox.append({"to": email, "kind": "room-invite", "room_id": room.id})
        return reply(request, records.record(("emailed", True), ("joined", False)))
    if invitee.id in room.members:
        raise Refused(409, "They are already a member of this room.")
    if len(room.members) >= room.max_capacity:
        raise Refused(400, "This room is full.")
    room.members[invitee.id] = now_ts()
    ctx.hub.send_user(invitee.id, frame("RoomInvited", room_id=room.id, name=room.name, by=user.name))
    members_changed(ctx, room)
    return reply(request, records.record(("emailed", False), ("joined", True)))


# The live session's side of rooms.


def join_refusal(ctx, room, user, password):
    if room is None:
        return "This room does not exist."
    if time.time() < room.barred_until.get(user.id, 0):
        return "You were removed from this room. Please try again later."
    if user.id in room.members:
        return None
    # A private room is closed to those not invited, unless it has a
    # password: whoever knows it may come in.
    if room.is_private and room.password_hash is None:
        return "This room is private."
    if room.password_hash is not None and not secret_matches(room.password_hash, password):
        return "Wrong password."
    if len(room.members) >= room.max_capacity:
        return "This room is full."
    return None


def join_room(ctx, connection, fields):
    user = connection.user
    room = ctx.state.rooms.get(fields["room_id"])
    refusal = join_refusal(ctx, room, user, fields["password"])
    if refusal is not None:
        connection.send(frame("RoomJoinError", reason=refusal))
        return
    if connection.room_id is not None:
        leave_current(ctx, connection, tell_self=False)
    became_member = user.id not in room.members
    if became_member:
        room.members[user.id] = now_ts()
    connection.room_id = room.id
    present = ctx.hub.in_room(room.id)
    history, has_more = history_page(room.messages, None, None, ctx.settings["history_page"])
    last_read = _read_ts(room, user.id)
    connection.send(frame("RoomJoinSuccess", room_id=room.id, is_private=room.is_private))
    connection.send(
        frame(
            "RoomHistory",
            room_id=room.id,
            messages=[records.chat_entry(ctx.state, m) for m in history],
            has_more=has_more,
            last_read=last_read,
        )
    )
    connection.send(frame("Users", users=[records.user_data(u, room.id) for u in _distinct_users(present)]))
    connection.send(frame("PinsUpdated", pins=list(room.pins)))
    if sum(1 for c in present if c.user.id == user.id) == 1:
        ctx.hub.send_room(room.id, frame("UserJoined", user=records.user_data(user, room.id)), skip=connection)
    ctx.state.mark_room_read(room, user.id)
    ctx.hub.send_user(user.id, frame("RoomRead", room_id=room.id))
    if became_member:
        members_changed(ctx, room)


def _read_ts(room, user_id):
    seen = room.read_seq.get(user_id)
    if seen is None:
        return None
    read = [m for m in room.messages if m.seq <= seen]
    return read[-1].ts if read else None


def _distinct_users(connections):
    seen = {}
    for connection in connections:
        seen.setdefault(connection.user.id, connection.user)
    return list(seen.values())


def leave_current(ctx, connection, tell_self=True):
    room_id = connection.room_id
    if room_id is None:
        if tell_self:
            connection.send(frame("RoomLeft"))
        return
    connection.room_id = None
    if tell_self:
        connection.send(frame("RoomLeft"))
    if not any(c.user.id == connection.user.id for c in ctx.hub.in_room(room_id)):
        ctx.hub.send_room(room_id, frame("UserLeft", id=connection.user.key))


def leave_room(ctx, connection, fields):
    leave_current(ctx, connection)


def routes():
    return [
        web.get("/rooms", list_rooms),
        web.get("/rooms/search", search_rooms),
        web.post("/create-room", create_room),
        web.get("/rooms/{room_id}/members", members),
        web.get("/rooms/{room_id}/pins", pins),
        web.get("/rooms/{room_id}/files", room_files),
        web.get("/rooms/{room_id}/history", older_history),
        web.delete("/rooms/{room_id}/history", clear_history),
        web.get("/rooms/{room_id}/history-search", search_history),
        web.post("/rooms/{room_id}/leave", leave),
        web.put("/rooms/{room_id}/name", rename),
        web.post("/rooms/{room_id}/invite", invite),
    ]
