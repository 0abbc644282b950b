"""The control API under /__control, for tests: reset and seed the state, switch
fault rules and settings, make accounts and tokens, push frames to sessions,
drop sessions, and read back what clients sent.

It lives on the same loopback listener as the service; `--no-control` turns
it off for a standalone run that should only be a service.
"""

import time
import urllib.parse

import aiohttp
from aiohttp import web

from . import records
from .faults import FaultError
from .httpkit import Refused, ctx_of, json_object
from .jsonwire import dumps
from .seed import SEEDS
from .state import ROLES, parse_user_key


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
    ]
