"""The live session at /ws?token=: the handshake, Join, and the dispatch of
every client message kind to its handler.

Until Join arrives a connection counts as not yet there: nothing is sent to
it and other people do not see it online. A frame that cannot be read, or a
kind read with missing or mistyped fields, is answered with SendRejected
"bad_request" and kept in the connection's log for the control API.
"""

import asyncio
import time

from aiohttp import WSMsgType, web

from . import calls, contacts, messages, rooms
from .hub import Connection
from .jsonwire import ClientFrameError, frame, parse_client_frame

MAX_FRAME = 1024 * 1024
HANG_SECONDS = 600


def _join(ctx, connection, fields):
    if connection.joined:
        return
    connection.joined = True
    user = connection.user
    first = len(ctx.hub.of_user(user.id)) == 1
    connection.send(frame("Connected", your_id=user.key))
    if connection.action == "malformed":
        connection.send_raw_after_connected()
    connection.send(messages.recent_conversations(ctx, user))
    connection.send(messages.unread_notifications(ctx, user))
    if first:
        contacts.announce_presence(ctx, user, True)


def _ping(ctx, connection, fields):
    connection.send(frame("Pong"))


def _presence(ctx, connection, fields):
    connection.active = fields["active"]


def _typing(ctx, connection, fields):
    user = connection.user
    if fields["to"] is None:
        if connection.room_id is not None:
            ctx.hub.send_room(
                connection.room_id, frame("Typing", from_=user.key, name=user.name, room_id=connection.room_id), sender_key=user.key, skip=connection
            )
        return
    peer = ctx.state.user_by_key(fields["to"])
    if peer is not None and ctx.state.may_message(user.id, peer.id) and user.key not in peer.muted:
        ctx.hub.send_user(peer.id, frame("Typing", from_=user.key, name=user.name, room_id=None))


HANDLERS = {
    "Join": _join,
    "Ping": _ping,
    "JoinRoom": rooms.join_room,
    "LeaveRoom": rooms.leave_room,
    "Chat": messages.chat,
    "FileMessage": messages.file_message,
    "Reaction": messages.reaction,
    "EditMessage": messages.edit_message,
    "DeleteMessage": messages.delete_message,
    "EditPrivateMessage": messages.edit_private,
    "DeletePrivateMessage": messages.delete_private,
    "PinMessage": messages.pin_message,
    "MuteUser": messages.mute_user,
    "PrivateChat": messages.private_chat,
    "PrivateFile": messages.private_file,
    "PrivateReaction": messages.private_reaction,
    "GetPrivateHistory": messages.private_history,
    "MarkPrivateRead": messages.mark_private_read,
    "Presence": _presence,
    "CallInvite": calls.invite,
    "CallAccept": calls.accept,
    "CallReject": calls.reject,
    "CallHangup": calls.hangup,
    "CallSignal": calls.signal,
    "CallDiag": calls.diagnostic,
    "CallResume": calls.resume,
    "Typing": _typing,
}


def handle_text(ctx, connection, text):
    entry = {"at": time.time(), "text": text}
    connection.received.append(entry)
    try:
        message = parse_client_frame(text)
    except ClientFrameError as error:
        entry["error"] = str(error)
        ctx.log.warning("%s: unusable client frame: %s", connection.id, error)
        if connection.joined:
            connection.send(frame("SendRejected", reason="bad_request"))
        return
    entry["kind"] = message.kind
    if message.problems:
        entry["problems"] = message.problems
    if not connection.joined and message.kind != "Join":
        entry["error"] = "sent before Join"
        return
    try:
        HANDLERS[message.kind](ctx, connection, message.fields)
    except Exception:
        # A fault of the service itself: keep the session, report it loudly.
        ctx.log.exception("%s: handling %s failed", connection.id, message.kind)
        entry["error"] = "the service failed on this message"


async def websocket(request):
    ctx = request.app["ctx"]
    token = request.query.get("token", "")
    user = ctx.state.user_for_token(token) if token else None
    rule = ctx.faults.take_ws(user.key if user else None) if user else None
    if rule is not None and rule.action == "hang":
        await asyncio.sleep(HANG_SECONDS)
        raise asyncio.CancelledError()
    if user is None or (rule is not None and rule.action == "reject"):
        return web.json_response({"error": "Please sign in again."}, status=401)
    ws = web.WebSocketResponse(max_msg_size=MAX_FRAME, autoping=True)
    await ws.prepare(request)
    connection = Connection(ctx.hub, ws, request, user, ctx.settings["ws_form"], rule)
    ctx.hub.add(connection)
    ctx.log.info("%s opened for %s", connection.id, user.key)
    try:
        if rule is not None and rule.action in ("close", "close_frame") and not rule.param("after_frames"):
            await connection.break_off(abrupt=rule.action == "close")
            return ws
        async for message in ws:
            if message.type == WSMsgType.TEXT:
                if connection.action == "silent":
                    connection.received.append({"at": time.time(), "text": message.data, "ignored": True})
                    continue
                handle_text(ctx, connection, message.data)
            elif message.type == WSMsgType.BINARY:
                connection.received.append({"at": time.time(), "binary": len(message.data)})
            elif message.type == WSMsgType.ERROR:
                break
    finally:
        _gone(ctx, connection)
    return ws


def _gone(ctx, connection):
    was_joined = connection.joined
    ctx.hub.remove(connection)
    ctx.log.info("%s closed", connection.id)
    if connection.room_id is not None:
        rooms.leave_current(ctx, connection, tell_self=False)
    calls.on_disconnect(ctx, connection)
    if was_joined and not ctx.hub.online(connection.user.id) and connection.user.active:
        contacts.announce_presence(ctx, connection.user, False)


def routes():
    return [web.get("/ws", websocket)]
