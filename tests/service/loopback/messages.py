"""Room messages and private messages: what the live session does with Chat,
FileMessage, reactions, edits, deletions, pins and the private kinds, plus the
REST pages of private history and the unread summary."""

import time

from aiohttp import web

from . import records
from .httpkit import Refused, ctx_of, reply, require_user
from .jsonwire import frame
from .rooms import history_page
from .state import parse_user_key

MAX_MESSAGE = 4000
MAX_EMOJI = 32


def reject(connection, reason):
    connection.send(frame("SendRejected", reason=reason))


def within_rate(ctx, user):
    """A sliding window of sends per user; the default lets people type freely."""
    now = time.monotonic()
    window = ctx.settings["rate_limit_window"]
    recent = [t for t in ctx.rate.get(user.id, []) if now - t < window]
    if len(recent) >= ctx.settings["rate_limit_count"]:
        ctx.rate[user.id] = recent
        return False
    recent.append(now)
    ctx.rate[user.id] = recent
    return True


def text_problem(text, allow_empty=False):
    if not allow_empty and not text.strip():
        return "empty"
    if len(text) > MAX_MESSAGE:
        return "too_long"
    return None


def toggle_reaction(message, key, emoji):
    keys = message.reactions.setdefault(emoji, [])
    if key in keys:
        keys.remove(key)
    else:
        keys.append(key)
    if not keys:
        del message.reactions[emoji]


def emoji_ok(emoji):
    return 0 < len(emoji) <= MAX_EMOJI and not emoji.isspace()


def apply_edit(connection, message, text):
    """Changes a message's text for its author; False (and refused) otherwise."""
    if message.sender != connection.user.id or message.msg_type:
        reject(connection, "not_allowed")
        return False
    problem = text_problem(text)
    if problem:
        reject(connection, problem)
        return False
    message.message = text
    message.edited = True
    return True


def erase(message):
    """A deleted message keeps its place and loses its content."""
    message.deleted = True
    message.message = ""
    message.file_ids = []
    message.reactions = {}


# Room messages.


def joined_room(ctx, connection):
    room = ctx.state.rooms.get(connection.room_id) if connection.room_id is not None else None
    if room is None or connection.user.id not in room.members:
        reject(connection, "not_in_room")
        return None
    return room


def post_room_message(ctx, room, user, text, reply_to=None, file_ids=(), msg_type="", task_list_id=None):
    state = ctx.state
    message = state.new_message(user.id, text, room_id=room.id, msg_type=msg_type, task_list_id=task_list_id)
    message.file_ids = list(file_ids)
    quoted = state.find_message(room, reply_to) if reply_to else None
    if quoted is not None and not quoted.deleted:
        message.reply_to = records.reply_snapshot(state, quoted)
    room.messages.append(message)
    room.last_activity = message.ts
    room.read_seq[user.id] = message.seq
    # Whoever is in the room sees the message arrive: it is read for them,
    # and a later join puts no unread marker above it.
    for present in ctx.hub.in_room(room.id):
        room.read_seq[present.user.id] = message.seq
    if msg_type == "":
        reply_ref = records.reply_ref(message.reply_to)
        if file_ids:
            news = frame(
                "UserFile",
                id=user.key,
                message_id=message.id,
                files=records.file_refs(state, message),
                message=text,
                reply_to=reply_ref,
            )
        else:
            news = frame("UserChat", id=user.key, message_id=message.id, message=text, reply_to=reply_ref)
        ctx.hub.send_room(room.id, news, sender_key=user.key)
    activity = frame("RoomActivity", room_id=room.id)
    for member_id in room.members:
        for connection in ctx.hub.of_user(member_id):
            if connection.room_id != room.id and user.key not in connection.user.muted:
                connection.send(activity)
    return message


def chat(ctx, connection, fields):
    room = joined_room(ctx, connection)
    if room is None:
        return
    problem = text_problem(fields["message"])
    if problem:
        return reject(connection, problem)
    if not within_rate(ctx, connection.user):
        return reject(connection, "rate_limited")
    post_room_message(ctx, room, connection.user, fields["message"], reply_to=fields["reply_to"])


def _own_uploads(ctx, file_ids, user, room_id=None, pair=None):
    files = [ctx.state.files.get(i) for i in file_ids]
    if not files or any(
        f is None or f.uploader != user.id or f.room_id != room_id or f.pair != pair for f in files
    ):
        return None
    return files


def file_message(ctx, connection, fields):
    room = joined_room(ctx, connection)
    if room is None:
        return
    text = fields["message"] or ""
    if _own_uploads(ctx, fields["file_ids"], connection.user, room_id=room.id) is None:
        return reject(connection, "bad_file")
    if text_problem(text, allow_empty=True):
        return reject(connection, "too_long")
    if not within_rate(ctx, connection.user):
        return reject(connection, "rate_limited")
    post_room_message(ctx, room, connection.user, text, reply_to=fields["reply_to"], file_ids=fields["file_ids"])


def _room_message(ctx, connection, message_id):
    room = joined_room(ctx, connection)
    if room is None:
        return None, None
    message = ctx.state.find_message(room, message_id)
    if message is None or message.deleted:
        reject(connection, "unknown_message")
        return room, None
    return room, message


def reaction(ctx, connection, fields):
    room, message = _room_message(ctx, connection, fields["message_id"])
    if message is None:
        return
    if not emoji_ok(fields["emoji"]):
        return reject(connection, "bad_emoji")
    toggle_reaction(message, connection.user.key, fields["emoji"])
    ctx.hub.send_room(room.id, frame("ReactionUpdate", message_id=message.id, reactions=records.reactions(message)))


def edit_message(ctx, connection, fields):
    room, message = _room_message(ctx, connection, fields["message_id"])
    if message is None or not apply_edit(connection, message, fields["message"]):
        return
    ctx.hub.send_room(room.id, frame("MessageEdited", message_id=message.id, message=message.message))


def delete_message(ctx, connection, fields):
    room, message = _room_message(ctx, connection, fields["message_id"])
    if message is None:
        return
    user = connection.user
    if message.sender != user.id and not ctx.state.can_manage_room(room, user):
        return reject(connection, "not_allowed")
    erase(message)
    ctx.hub.send_room(room.id, frame("MessageDeleted", message_id=message.id))
    if message.id in room.pins:
        room.pins.remove(message.id)
        ctx.hub.send_room(room.id, frame("PinsUpdated", pins=list(room.pins)))


def pin_message(ctx, connection, fields):
    room, message = _room_message(ctx, connection, fields["message_id"])
    if message is None:
        return
    if message.id in room.pins:
        room.pins.remove(message.id)
    else:
        room.pins.append(message.id)
    ctx.hub.send_room(room.id, frame("PinsUpdated", pins=list(room.pins)))


def mute_user(ctx, connection, fields):
    user = connection.user
    target = ctx.state.user_by_key(fields["target"])
    if target is None or target.id == user.id:
        return reject(connection, "unknown_user")
    if fields["muted"]:
        user.muted.add(target.key)
    else:
        user.muted.discard(target.key)
    ctx.hub.send_user(target.id, frame("YouWereMuted", by=user.name, muted=fields["muted"]))


# Private messages.


def _peer(ctx, connection, key):
    peer = ctx.state.user_by_key(key)
    if peer is None:
        reject(connection, "unknown_user")
        return None
    if not ctx.state.may_message(connection.user.id, peer.id):
        reject(connection, "not_a_contact")
        return None
    return peer


def send_private(ctx, sender, peer, text, client_id=None, reply_to=None, file_ids=(), msg_type=""):
    state = ctx.state
    earlier = state.find_private(sender.id, peer.id, client_id) if client_id else None
    if earlier is not None and earlier.sender == sender.id:
        # A resend after a reconnect: the message is kept once, the echo repeated.
        message = earlier
    else:
        message = state.new_message(sender.id, text, recipient=peer.id, msg_type=msg_type)
        if client_id:
            message.id = client_id
        message.file_ids = list(file_ids)
        quoted = state.find_private(sender.id, peer.id, reply_to) if reply_to else None
        if quoted is not None and not quoted.deleted:
            message.reply_to = records.reply_snapshot(state, quoted)
        state.private.append(message)
        state.mark_private_read(sender.id, peer.id)
        reply_ref = records.reply_ref(message.reply_to)
        if sender.key not in peer.muted:
            if message.file_ids:
                news = frame(
                    "UserPrivateFile",
                    from_=sender.key,
                    id=message.id,
                    files=records.file_refs(state, message),
                    message=message.message,
                    ts=message.ts,
                    reply_to=reply_ref,
                )
            else:
                news = frame(
                    "UserPrivateMessage", from_=sender.key, id=message.id, message=message.message, ts=message.ts, reply_to=reply_ref
                )
            ctx.hub.send_user(peer.id, news)
    echo = frame(
        "PrivateMessageSent",
        to=peer.key,
        id=message.id,
        message=message.message,
        files=records.file_refs(state, message),
        ts=message.ts,
        reply_to=records.reply_ref(message.reply_to),
    )
    ctx.hub.send_user(sender.id, echo)
    return message


def private_chat(ctx, connection, fields):
    peer = _peer(ctx, connection, fields["to"])
    if peer is None:
        return
    problem = text_problem(fields["message"])
    if problem:
        return reject(connection, problem)
    if not within_rate(ctx, connection.user):
        return reject(connection, "rate_limited")
    send_private(ctx, connection.user, peer, fields["message"], client_id=fields["id"], reply_to=fields["reply_to"])


def private_file(ctx, connection, fields):
    peer = _peer(ctx, connection, fields["to"])
    if peer is None:
        return
    pair = frozenset((connection.user.id, peer.id))
    if _own_uploads(ctx, fields["file_ids"], connection.user, pair=pair) is None:
        return reject(connection, "bad_file")
    text = fields["message"] or ""
    if text_problem(text, allow_empty=True):
        return reject(connection, "too_long")
    if not within_rate(ctx, connection.user):
        return reject(connection, "rate_limited")
    send_private(
        ctx, connection.user, peer, text, client_id=fields["id"], reply_to=fields["reply_to"], file_ids=fields["file_ids"]
    )


def _private_message(ctx, connection, peer_key, message_id):
    peer = ctx.state.user_by_key(peer_key)
    message = ctx.state.find_private(connection.user.id, peer.id, message_id) if peer else None
    if message is None or message.deleted:
        reject(connection, "unknown_message")
        return None, None
    return peer, message


def _to_both(ctx, user, peer, kind, **fields):
    ctx.hub.send_user(user.id, frame(kind, peer_id=peer.key, **fields))
    ctx.hub.send_user(peer.id, frame(kind, peer_id=user.key, **fields))


def private_reaction(ctx, connection, fields):
    peer, message = _private_message(ctx, connection, fields["to"], fields["message_id"])
    if message is None:
        return
    if not emoji_ok(fields["emoji"]):
        return reject(connection, "bad_emoji")
    toggle_reaction(message, connection.user.key, fields["emoji"])
    _to_both(ctx, connection.user, peer, "PrivateReactionUpdate", message_id=message.id, reactions=records.reactions(message))


def edit_private(ctx, connection, fields):
    peer, message = _private_message(ctx, connection, fields["to"], fields["message_id"])
    if message is None or not apply_edit(connection, message, fields["message"]):
        return
    _to_both(ctx, connection.user, peer, "PrivateMessageEdited", message_id=message.id, message=message.message)


def delete_private(ctx, connection, fields):
    peer, message = _private_message(ctx, connection, fields["to"], fields["message_id"])
    if message is None:
        return
    if message.sender != connection.user.id:
        return reject(connection, "not_allowed")
    erase(message)
    _to_both(ctx, connection.user, peer, "PrivateMessageDeleted", message_id=message.id)


def private_history(ctx, connection, fields):
    user = connection.user
    peer_id = parse_user_key(fields["peer_id"])
    known = peer_id is not None and peer_id in ctx.state.users
    messages = ctx.state.conversation(user.id, peer_id) if known else []
    page, has_more = history_page(messages, None, None, ctx.settings["history_page"])
    connection.send(
        frame(
            "PrivateHistory",
            peer_id=fields["peer_id"],
            messages=[records.pm_entry(ctx.state, m) for m in page],
            can_send=known and ctx.state.user_by_id(peer_id) is not None and ctx.state.may_message(user.id, peer_id),
            has_more=has_more,
        )
    )


def mark_private_read(ctx, connection, fields):
    peer_id = parse_user_key(fields["peer_id"])
    if peer_id is None or peer_id not in ctx.state.users:
        return
    ctx.state.mark_private_read(connection.user.id, peer_id)
    ctx.hub.send_user(connection.user.id, frame("PrivateRead", peer_id=fields["peer_id"]))


def recent_conversations(ctx, user):
    summaries = [records.conversation_summary(ctx.state, user.id, peer, last) for peer, last in ctx.state.conversation_peers(user.id)]
    return frame("RecentConversations", conversations=summaries)


def unread_notifications(ctx, user):
    items = []
    for peer, _ in ctx.state.conversation_peers(user.id):
        unread = ctx.state.private_unread(user.id, peer)
        if unread:
            items.append(records.unread_pm_item(ctx.state, peer, unread))
    return frame("UnreadPrivateNotifications", unread=items)


# REST.


async def older_private_history(request):
    ctx = ctx_of(request)
    user = require_user(request)
    peer_id = parse_user_key(request.match_info["peer"])
    if peer_id is None or peer_id not in ctx.state.users:
        raise Refused(404, "No such person.")
    messages = ctx.state.conversation(user.id, peer_id)
    page, has_more = history_page(
        messages, request.query.get("before"), request.query.get("before_ts"), ctx.settings["history_page"]
    )
    return reply(request, records.page([records.pm_entry(ctx.state, m) for m in page], has_more))


async def unread(request):
    ctx = ctx_of(request)
    user = require_user(request)
    total = 0
    rooms = []
    for room in ctx.state.rooms.values():
        count = ctx.state.room_unread(room, user.id)
        if count:
            rooms.append(room.id)
            total += count
    dms = []
    for peer, _ in ctx.state.conversation_peers(user.id):
        count = len(ctx.state.private_unread(user.id, peer))
        if count:
            dms.append(f"db-{peer}")
            total += count
    return reply(request, records.record(("total", total), ("rooms", rooms), ("dms", dms)))


def routes():
    return [
        web.get("/pm/{peer}/history", older_private_history),
        web.get("/unread", unread),
    ]
