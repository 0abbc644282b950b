"""The admin panel's lists and actions. Administrators and superadmins see the
lists, delete rooms and ordinary accounts, export data and remove people from
rooms; only a superadmin changes roles or deletes an administrator."""

import time

from aiohttp import web

from .account import end_account, export_response
from .httpkit import Refused, ctx_of, int_field, json_object, ok, path_int, reply, require_admin, text_field
from .jsonwire import frame
from .rooms import leave_current, members_changed, notify_rooms_changed
from .state import ROLES

BAR_SECONDS = 24 * 3600


def _creator(ctx, room):
    return ctx.state.users.get(room.owner_id) if room.owner_id is not None else None


async def list_section(request):
    ctx = ctx_of(request)
    viewer = require_admin(request)
    section = request.match_info["section"]
    state = ctx.state
    if section == "rooms":
        rows = []
        for room in state.rooms.values():
            creator = _creator(ctx, room)
            rows.append(
                {
                    "id": room.id,
                    "name": room.name,
                    "is_private": room.is_private,
                    "max_capacity": room.max_capacity,
                    "user_count": len(room.members),
                    "creator_name": creator.name if creator else "",
                    "creator_username": (creator.username or "") if creator else "",
                    "created_at": room.created_at,
                    "can_delete": state.can_manage_room(room, viewer),
                }
            )
    elif section == "users":
        rows = [
            {"id": u.id, "name": u.name, "username": u.username, "email": u.email, "role": u.role, "created_at": u.created_at}
            for u in state.users.values()
            if u.active
        ]
    elif section == "active-users":
        rows = [
            {"ws_id": c.id, "name": c.user.name, "db_id": c.user.id, "room_id": c.room_id, "user_key": c.user.key}
            for c in ctx.hub.connections.values()
            if c.joined
        ]
    else:
        raise Refused(404, "No such list.")
    return reply(request, rows)


async def delete_room(request):
    ctx = ctx_of(request)
    viewer = require_admin(request)
    room = ctx.state.rooms.get(path_int(request, "room_id"))
    if room is None:
        raise Refused(404, "No such room.")
    for connection in ctx.hub.in_room(room.id):
        connection.room_id = None
    deleted = frame("RoomDeleted", room_id=room.id)
    for connection in list(ctx.hub.connections.values()):
        if connection.joined and (connection.user.id in room.members or not room.is_private):
            connection.send(deleted)
    del ctx.state.rooms[room.id]
    for list_id in [t.id for t in ctx.state.task_lists.values() if t.room_id == room.id]:
        del ctx.state.task_lists[list_id]
    ctx.log.info("%s deleted room %d", viewer.key, room.id)
    return ok(request)


def _target(ctx, user_id, viewer):
    target = ctx.state.user_by_id(user_id)
    if target is None:
        raise Refused(404, "No such account.")
    if target.id == viewer.id:
        raise Refused(400, "Use your own settings for your own account.")
    if target.role != "user" and viewer.role != "superadmin":
        raise Refused(403, "Only a superadmin can do that to an administrator.")
    return target


async def delete_user(request):
    ctx = ctx_of(request)
    viewer = require_admin(request)
    target = _target(ctx, path_int(request, "user_id"), viewer)
    await end_account(ctx, target)
    return ok(request)


async def export_user(request):
    ctx = ctx_of(request)
    require_admin(request)
    target = ctx.state.user_by_id(path_int(request, "user_id"))
    if target is None:
        raise Refused(404, "No such account.")
    return export_response(ctx, target)


async def set_role(request):
    ctx = ctx_of(request)
    viewer = require_admin(request)
    if viewer.role != "superadmin":
        raise Refused(403, "Only a superadmin can change roles.")
    body = await json_object(request)
    target = _target(ctx, int_field(body, "user_id"), viewer)
    role = text_field(body, "role")
    if role not in ROLES:
        raise Refused(400, "A role is user, admin or superadmin.")
    target.role = role
    return ok(request)


async def kick(request):
    ctx = ctx_of(request)
    viewer = require_admin(request)
    body = await json_object(request)
    room = ctx.state.rooms.get(int_field(body, "room_id"))
    if room is None:
        raise Refused(404, "No such room.")
    target = _target(ctx, int_field(body, "user_id"), viewer)
    room.barred_until[target.id] = time.time() + BAR_SECONDS
    was_member = room.members.pop(target.id, None) is not None
    for connection in ctx.hub.of_user(target.id):
        if connection.room_id == room.id:
            leave_current(ctx, connection, tell_self=False)
            connection.send(frame("Kicked", reason="An administrator removed you from this room for a day."))
    if was_member:
        members_changed(ctx, room)
        notify_rooms_changed(ctx, room)
    return ok(request)


def routes():
    return [
        web.get("/admin/{section}", list_section),
        web.delete("/admin/rooms/{room_id}", delete_room),
        web.delete("/admin/users/{user_id}", delete_user),
        web.get("/admin/users/{user_id}/export", export_user),
        web.post("/admin/set-role", set_role),
        web.post("/admin/kick", kick),
    ]
