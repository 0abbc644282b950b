"""The control API under /__control, for tests: reset and seed the state, switch
fault rules and settings, make accounts and tokens, push frames to sessions,
drop sessions, and read back what clients sent.

It lives on the same loopback listener as the service; `--no-control` turns
it off for a standalone run that should only be a service.
"""

import datetime
import time
import urllib.parse

import aiohttp
from aiohttp import web

from . import records
from .faults import FaultError
from .httpkit import Refused, ctx_of, json_object
from .jsonwire import dumps
from .seed import SEEDS
from .state import ROLES, Room, format_ts, parse_user_key


def _json(value, status=200):
    return web.Response(status=status, text=dumps(value), content_type="application/json")


def _user(ctx, key):
    user = ctx.state.user_by_key(key) if isinstance(key, str) else None
    if user is None:
        raise Refused(404, f"no user {key!r}")
    return user


async def health(request):
    ctx = ctx_of(request)
    return _json({"ok": True, "base_url": ctx.origins["main"], "alt_base_url": ctx.origins["alt"], "seed": ctx.seed_name})


async def reset(request):
    ctx = ctx_of(request)
    body = await json_object(request, allow_empty=True)
    seed = body.get("seed", ctx.seed_name)
    if seed not in SEEDS:
        raise Refused(400, f"seed is one of {', '.join(SEEDS)}")
    await ctx.reset(seed)
    return _json({"ok": True, "seed": seed})


async def add_fault(request):
    ctx = ctx_of(request)
    body = await json_object(request)
    try:
        rule = ctx.faults.add(body)
    except FaultError as error:
        raise Refused(400, str(error)) from None
    return _json(rule.describe(), status=201)


async def list_faults(request):
    return _json([r.describe() for r in ctx_of(request).faults.rules])


async def clear_faults(request):
    ctx_of(request).faults.clear()
    return _json({"ok": True})


async def remove_fault(request):
    try:
        rule_id = int(request.match_info["rule_id"])
    except ValueError:
        raise Refused(404, "no such rule") from None
    if not ctx_of(request).faults.remove(rule_id):
        raise Refused(404, "no such rule")
    return _json({"ok": True})


async def get_settings(request):
    return _json(ctx_of(request).settings)


async def change_settings(request):
    ctx = ctx_of(request)
    body = await json_object(request)
    try:
        ctx.update_settings(body)
    except ValueError as error:
        raise Refused(400, str(error)) from None
    return _json(ctx.settings)


async def add_user(request):
    ctx = ctx_of(request)
    body = await json_object(request)
    name = body.get("name")
    if not isinstance(name, str) or not name:
        raise Refused(400, "name is required")
    role = body.get("role", "user")
    if role not in ROLES:
        raise Refused(400, "unknown role")
    extra = {}
    for key in ("theme", "email_reminder", "home", "photo_url"):
        if key in body:
            extra[key] = body[key]
    user = ctx.state.add_user(
        name, username=body.get("username"), email=body.get("email"), password=body.get("password"), role=role, **extra
    )
    out = {"id": user.id, "key": user.key}
    if body.get("token"):
        out["token"] = ctx.state.issue_token(user)
    return _json(out, status=201)


async def change_user(request):
    ctx = ctx_of(request)
    user = _user(ctx, request.match_info["key"])
    body = await json_object(request)
    allowed = {"home", "role", "name", "email_reminder", "theme", "username", "email"}
    unknown = set(body) - allowed
    if unknown:
        raise Refused(400, f"cannot change {', '.join(sorted(unknown))}")
    for key, value in body.items():
        setattr(user, key, value)
    return _json(records.user_info(user))


async def token(request):
    ctx = ctx_of(request)
    body = await json_object(request)
    user = ctx.state.user_by_login(body.get("login")) if "login" in body else _user(ctx, body.get("user"))
    if user is None:
        raise Refused(404, "no such account")
    return _json({"token": ctx.state.issue_token(user), "key": user.key, "id": user.id})


async def browser(request):
    """Plays the user's browser: opens an address the client handed to the
    browser (one of the service's own pages) and follows its redirects, which
    may lead to the client's loopback listener and nowhere else."""
    body = await json_object(request)
    url = body.get("url")
    if not isinstance(url, str) or urllib.parse.urlsplit(url).hostname != "127.0.0.1":
        raise Refused(400, "only loopback addresses are opened")
    timeout = aiohttp.ClientTimeout(total=10)
    async with aiohttp.ClientSession(timeout=timeout) as session:
        try:
            async with session.get(url, allow_redirects=True) as reply:
                text = await reply.text(errors="replace")
                visited = [str(r.url) for r in reply.history] + [str(reply.url)]
                return _json({"status": reply.status, "visited": visited, "body": text})
        except aiohttp.ClientError as error:
            return _json({"status": 0, "visited": [], "body": "", "error": str(error)})


async def push(request):
    """Sends a raw text (or a JSON value, written compactly) to live sessions."""
    ctx = ctx_of(request)
    body = await json_object(request)
    if isinstance(body.get("text"), str):
        text = body["text"]
    elif "message" in body:
        text = dumps(body["message"])
    else:
        raise Refused(400, "give \"text\" or \"message\"")
    targets = _connections(ctx, body)
    for connection in targets:
        connection.send(text)
    return _json({"sent": len(targets)})


def _connections(ctx, body):
    if "conn" in body:
        connection = ctx.hub.connections.get(body["conn"])
        return [connection] if connection else []
    if "user" in body:
        user_id = parse_user_key(body["user"])
        return [c for c in ctx.hub.connections.values() if c.user.id == user_id]
    return list(ctx.hub.connections.values())


async def drop(request):
    ctx = ctx_of(request)
    body = await json_object(request, allow_empty=True)
    abrupt = body.get("mode", "abort") == "abort"
    targets = _connections(ctx, body)
    for connection in targets:
        await connection.break_off(abrupt)
    return _json({"dropped": len(targets)})


async def connections(request):
    return _json([c.describe() for c in ctx_of(request).hub.connections.values()])


async def frames(request):
    """What clients sent on their live sessions (and what they were sent)."""
    ctx = ctx_of(request)
    wanted = request.query.get("user")
    out = []
    for connection in ctx.hub.connections.values():
        if wanted and connection.user.key != wanted:
            continue
        out.append({"conn": connection.id, "user": connection.user.key, "received": list(connection.received), "sent": list(connection.sent)})
    return _json(out)


async def requests_log(request):
    return _json(list(ctx_of(request).requests))


async def clear_requests(request):
    ctx_of(request).requests.clear()
    return _json({"ok": True})


async def accounts(request):
    """Every account as the service holds it, deleted ones too (`active`)."""
    users = ctx_of(request).state.users.values()
    return _json([{"id": u.id, "key": u.key, "username": u.username, "role": u.role, "active": u.active} for u in users])


async def rooms(request):
    """Every room with its members and who is barred from it right now."""
    now = time.time()
    out = []
    for room in ctx_of(request).state.rooms.values():
        barred = sorted(user_id for user_id, until in room.barred_until.items() if until > now)
        out.append({"id": room.id, "name": room.name, "members": list(room.members), "barred": barred})
    return _json(out)


async def outbox(request):
    return _json(ctx_of(request).state.outbox)


async def diagnostics(request):
    return _json(ctx_of(request).state.call_diagnostics)


async def calls(request):
    ctx = ctx_of(request)
    return _json(
        [
            {"call_id": c.id, "caller": c.caller.key, "callee": c.callee.key, "state": c.state}
            for c in ctx.calls.values()
        ]
    )


async def add_room(request):
    """A room with a long made-up history: `count` messages by the members in
    turn, one a minute up to now, all read, and optionally a last message
    that replies to the message at `reply_to` (an index into the history)."""
    ctx = ctx_of(request)
    body = await json_object(request)
    name = body.get("name")
    count = body.get("count", 0)
    members = body.get("members")
    if not isinstance(name, str) or not name:
        raise Refused(400, "name is required")
    if not isinstance(count, int) or not 0 <= count <= 100000:
        raise Refused(400, "count must be 0 to 100000")
    if not isinstance(members, list) or not members or not all(isinstance(m, str) for m in members):
        raise Refused(400, "members must name at least one user")
    people = [ctx.state.user_by_login(m) for m in members]
    if None in people:
        raise Refused(404, "no such account")
    state = ctx.state
    now = datetime.datetime.now(datetime.timezone.utc)
    first = now - datetime.timedelta(minutes=count + 1)
    room = Room(
        id=state.next_id("room"),
        name=name,
        is_private=False,
        password_hash=None,
        max_capacity=50,
        owner_id=people[0].id,
        created_at=format_ts(first),
        last_activity=format_ts(first),
    )
    for person in people:
        room.members[person.id] = room.created_at
    for index in range(count):
        message = state.new_message(people[index % len(people)].id, f"Line {index + 1} of the long history", room_id=room.id)
        message.ts = format_ts(first + datetime.timedelta(minutes=index + 1))
        room.messages.append(message)
    reply_to = body.get("reply_to")
    if reply_to is not None:
        if not isinstance(reply_to, int) or not 0 <= reply_to < count:
            raise Refused(400, "reply_to must be the index of a message")
        quoted = room.messages[reply_to]
        author = state.user_by_id(quoted.sender)
        reply = state.new_message(people[-1].id, "Replying to an old one", room_id=room.id)
        reply.ts = format_ts(now)
        reply.reply_to = {"id": quoted.id, "sender_name": author.name, "excerpt": quoted.message}
        room.messages.append(reply)
    if room.messages:
        room.last_activity = room.messages[-1].ts
    for person in people:
        state.mark_room_read(room, person.id)
    state.rooms[room.id] = room
    return _json({"id": room.id, "message_ids": [room.messages[0].id, room.messages[-1].id] if room.messages else []}, status=201)


async def add_link_preview(request):
    ctx = ctx_of(request)
    body = await json_object(request)
    url = body.get("url")
    if not isinstance(url, str) or not isinstance(body.get("title"), str):
        raise Refused(400, "url and title are required")
    ctx.state.link_previews[url] = {k: body.get(k) for k in ("title", "description", "site", "image")}
    return _json({"ok": True})


def routes():
    prefix = "/__control"
    return [
        web.get(f"{prefix}/health", health),
        web.post(f"{prefix}/reset", reset),
        web.get(f"{prefix}/faults", list_faults),
        web.post(f"{prefix}/faults", add_fault),
        web.delete(f"{prefix}/faults", clear_faults),
        web.delete(f"{prefix}/faults/{{rule_id}}", remove_fault),
        web.get(f"{prefix}/settings", get_settings),
        web.post(f"{prefix}/settings", change_settings),
        web.post(f"{prefix}/users", add_user),
        web.post(f"{prefix}/users/{{key}}", change_user),
        web.post(f"{prefix}/token", token),
        web.post(f"{prefix}/push", push),
        web.post(f"{prefix}/browser", browser),
        web.post(f"{prefix}/drop", drop),
        web.get(f"{prefix}/connections", connections),
        web.get(f"{prefix}/frames", frames),
        web.get(f"{prefix}/requests", requests_log),
        web.delete(f"{prefix}/requests", clear_requests),
        web.get(f"{prefix}/accounts", accounts),
        web.get(f"{prefix}/rooms", rooms),
        web.get(f"{prefix}/outbox", outbox),
        web.get(f"{prefix}/diagnostics", diagnostics),
        web.get(f"{prefix}/calls", calls),
        web.post(f"{prefix}/link-previews", add_link_preview),
        web.post(f"{prefix}/rooms", add_room),
    ]
