"""Shared pieces of the REST handlers: replies, bodies, sign-in checks and the
middleware that records requests and applies fault rules."""

import asyncio
import json

from aiohttp import web

from .jsonwire import OBJECT, dumps, to_array_form

BODY_LOG_LIMIT = 64 * 1024
LARGE_CHUNK = 64 * 1024
HANG_LIMIT_MS = 600_000


class Refused(Exception):
    """A request the service refuses: answered with `status` and {"error": text}."""

    def __init__(self, status, error, **extra):
        super().__init__(error)
        self.status = status
        self.body = {"error": error, **extra}


def ctx_of(request):
    return request.app["ctx"]


def reply(request, value, status=200):
    """A JSON reply; records turn into their array form when the tests ask for it."""
    if ctx_of(request).settings["rest_form"] != OBJECT:
        value = to_array_form(value)
    return web.Response(status=status, text=dumps(value), content_type="application/json")


def ok(request):
    return web.Response(status=200, text="{\"ok\":true}", content_type="application/json")


def bearer_token(request):
    header = request.headers.get("Authorization", "")
    if header.startswith("Bearer ") and len(header) > 7:
        return header[7:]
    return None


def current_user(request):
    """The signed-in user of the request, or None."""
    token = bearer_token(request)
    return ctx_of(request).state.user_for_token(token) if token else None


def require_user(request):
    user = current_user(request)
    if user is None:
        raise Refused(401, "Please sign in again.")
    return user


def require_admin(request):
    user = require_user(request)
    if user.role not in ("admin", "superadmin"):
        raise Refused(403, "Only administrators can do that.")
    return user


async def body_text(request):
    data = await request.read()
    text = data.decode("utf-8", errors="replace")
    request["body_text"] = text[:BODY_LOG_LIMIT]
    return text


async def json_object(request, allow_empty=False):
    text = await body_text(request)
    if allow_empty and not text.strip():
        return {}
    try:
        value = json.loads(text)
    except ValueError:
        raise Refused(400, "The request body is not JSON.") from None
    if not isinstance(value, dict):
        raise Refused(400, "The request body must be a JSON object.")
    return value


def text_field(body, key, required=True, allow_null=False):
    value = body.get(key)
    if value is None:
        if key in body and allow_null:
            return None
        if required:
            raise Refused(400, f"\"{key}\" is missing.")
        return None
    if not isinstance(value, str):
        raise Refused(400, f"\"{key}\" must be a text.")
    return value


def int_field(body, key):
    value = body.get(key)
    if not isinstance(value, int) or isinstance(value, bool):
        raise Refused(400, f"\"{key}\" must be a whole number.")
    return value


def bool_field(body, key, default=None):
    value = body.get(key, default)
    if not isinstance(value, bool):
        raise Refused(400, f"\"{key}\" must be true or false.")
    return value


def path_int(request, name):
    raw = request.match_info[name]
    try:
        value = int(raw)
    except ValueError:
        raise Refused(404, "Not found.") from None
    if not -(2**31) <= value < 2**31:
        raise Refused(404, "Not found.")
    return value


def redacted_query(request):
    return {k: ("…" if k == "token" else v) for k, v in request.query.items()}


@web.middleware
async def record_and_misbehave(request, handler):
    """Records every request outside the control API and applies fault rules."""
    if request.path.startswith("/__control"):
        return await handler(request)
    ctx = ctx_of(request)
    user = current_user(request)
    authorization = request.headers.get("Authorization")
    entry = {
        "method": request.method,
        "path": request.path,
        "query": redacted_query(request),
        "origin": ctx.origin_of(request),
        "authorization": None if authorization is None else ("bearer" if authorization.startswith("Bearer ") else "other"),
        "user": user.key if user else None,
        "user_agent": request.headers.get("User-Agent"),
        "content_type": request.headers.get("Content-Type"),
    }
    if request.path == "/ws":
        # The names of the handshake's headers, in the order they came.
        entry["headers"] = list(request.headers.keys())
    ctx.requests.append(entry)
    try:
        rule = ctx.faults.take_http(request.method, request.path, user.key if user else None)
        if rule is not None:
            entry["fault"] = rule.action
            early = await _misbehave(request, rule, entry)
            if early is not None:
                return early
        try:
            response = await handler(request)
        except Refused as refusal:
            response = web.Response(status=refusal.status, text=dumps(refusal.body), content_type="application/json")
        entry["status"] = response.status
        return response
    finally:
        if "body_text" in request:
            entry["body"] = request["body_text"]
        if "parts" in request:
            entry["parts"] = request["parts"]


async def _large_body(request, rule, entry):
    """Sends the filler body of a "large" rule. The request's log entry counts
    the bytes handed to the connection (`body_sent`) and says how the body
    ended (`body_end`: "complete" or "broken off"), so a test can tell whether
    the client stopped reading."""
    size = rule.param("size", 0)
    stall_after = rule.param("stall_after")
    response = web.StreamResponse(status=rule.param("status", 200))
    response.content_type = rule.param("content_type", "application/octet-stream")
    if rule.param("framing", "length") == "length":
        response.content_length = size
    else:
        response.enable_chunked_encoding()
    entry["body_sent"] = 0
    chunk = b"x" * LARGE_CHUNK
    try:
        await response.prepare(request)
        while entry["body_sent"] < size:
            room = size - entry["body_sent"]
            if stall_after is not None:
                room = min(room, stall_after - entry["body_sent"])
                if room <= 0:
                    await asyncio.sleep(HANG_LIMIT_MS / 1000)
                    raise asyncio.CancelledError()
            piece = chunk[: min(room, LARGE_CHUNK)]
            await response.write(piece)
            entry["body_sent"] += len(piece)
        await response.write_eof()
    except (ConnectionError, asyncio.CancelledError):
        entry["body_end"] = "broken off"
        raise asyncio.CancelledError() from None
    entry["body_end"] = "complete"
    return response


async def _misbehave(request, rule, entry):
    action = rule.action
    if action == "large":
        return await _large_body(request, rule, entry)
    if action == "slow":
        await asyncio.sleep(rule.param("delay_ms", 1000) / 1000)
        return None
    if action == "hang":
        await asyncio.sleep(rule.param("delay_ms", HANG_LIMIT_MS) / 1000)
        raise asyncio.CancelledError()
    if action == "reject_token":
        return web.Response(status=401, text="{\"error\":\"Your session has expired.\"}", content_type="application/json")
    if action == "close":
        if request.transport is not None:
            request.transport.abort()
        raise asyncio.CancelledError()
    status = rule.param("status", 200)
    body = rule.param("body")
    if action == "malformed" and body is None:
        body = "{\"id\": 1, \"name\": "
    if body is None:
        return web.Response(status=status)
    text = body if isinstance(body, str) else dumps(body)
    content_type = rule.param("content_type", "application/json")
    return web.Response(status=status, text=text, content_type=content_type)


@web.middleware
async def refusals(request, handler):
    """Turns a `Refused` raised by a control handler into its JSON reply."""
    try:
        return await handler(request)
    except Refused as refusal:
        return web.Response(status=refusal.status, text=dumps(refusal.body), content_type="application/json")
