"""The records the service sends, each with its keys in declaration order.

Every builder takes the state objects and, where the record depends on who
asks, the viewer. Records of deleted accounts keep the name they had.
"""

import datetime
import time

from .jsonwire import record  # noqa: F401 (handlers build small wrappers with it)
from .state import user_key

EXCERPT_LENGTH = 120


def _user(state, user_id):
    return state.users.get(user_id)


def _name(state, user_id):
    user = _user(state, user_id)
    return user.name if user else "Deleted user"


def _role(state, user_id):
    user = _user(state, user_id)
    return user.role if user else ""


def reply_snapshot(state, quoted):
    """What a reply keeps of the message it answers."""
    return {"id": quoted.id, "sender_name": _name(state, quoted.sender), "excerpt": quoted.message[:EXCERPT_LENGTH]}


def reply_ref(snapshot):
    if snapshot is None:
        return None
    return record(("id", snapshot["id"]), ("sender_name", snapshot["sender_name"]), ("excerpt", snapshot["excerpt"]))


def reactions(message):
    return [record(("emoji", emoji), ("user_ids", list(keys))) for emoji, keys in message.reactions.items() if keys]


def file_ref(stored):
    return record(
        ("id", stored.id),
        ("filename", stored.filename),
        ("mime", stored.mime),
        ("size", len(stored.data)),
        ("width", stored.width),
        ("height", stored.height),
    )


def file_refs(state, message):
    if message.deleted:
        return []
    return [file_ref(state.files[i]) for i in message.file_ids if i in state.files]


def room_file(state, stored):
    return record(
        ("id", stored.id),
        ("filename", stored.filename),
        ("mime", stored.mime),
        ("size", len(stored.data)),
        ("uploader", _name(state, stored.uploader)),
        ("width", stored.width),
        ("height", stored.height),
        ("created_at", stored.created_at),
    )


def chat_entry(state, message):
    return record(
        ("id", message.id),
        ("ts", message.ts),
        ("sender_id", user_key(message.sender)),
        ("sender_name", _name(state, message.sender)),
        ("sender_role", _role(state, message.sender)),
        ("message", "" if message.deleted else message.message),
        ("msg_type", message.msg_type),
        ("files", file_refs(state, message)),
        ("reply_to", reply_ref(message.reply_to)),
        ("reactions", reactions(message)),
        ("edited", message.edited),
        ("deleted", message.deleted),
        ("task_list_id", message.task_list_id),
    )


def pm_entry(state, message):
    return record(
        ("id", message.id),
        ("ts", message.ts),
        ("sender_id", user_key(message.sender)),
        ("recipient_id", user_key(message.recipient)),
        ("sender_name", _name(state, message.sender)),
        ("sender_role", _role(state, message.sender)),
        ("message", "" if message.deleted else message.message),
        ("msg_type", message.msg_type),
        ("files", file_refs(state, message)),
        ("reactions", reactions(message)),
        ("reply_to", reply_ref(message.reply_to)),
        ("edited", message.edited),
        ("deleted", message.deleted),
    )


def user_info(user):
    return record(
        ("id", user.id),
        ("name", user.name),
        ("role", user.role),
        ("photo_url", user.photo_url),
        ("email", user.email),
        ("username", user.username),
        ("theme", user.theme),
        ("email_reminder", user.email_reminder),
        ("has_password", user.password_hash is not None),
    )


def login_response(token, user):
    return record(("token", token), ("user", user_info(user)))


def room_info(state, room, viewer):
    is_member = viewer.id in room.members
    return record(
        ("id", room.id),
        ("name", room.name),
        ("is_private", room.is_private),
        ("max_capacity", room.max_capacity),
        ("user_count", len(room.members)),
        ("is_member", is_member),
        ("unread", state.room_unread(room, viewer.id) > 0),
        ("is_new", not is_member and _is_recent(room.created_at)),
        ("last_activity", room.last_activity),
        ("created_at", room.created_at),
        ("owner_id", room.owner_id),
        ("has_password", room.password_hash is not None),
        ("is_owner", room.owner_id == viewer.id),
        ("can_delete", state.can_manage_room(room, viewer)),
        ("can_manage", state.can_manage_room(room, viewer)),
    )


def _is_recent(ts, seconds=86400):
    try:
        moment = datetime.datetime.fromisoformat(ts.replace("Z", "+00:00"))
    except ValueError:
        return False
    return time.time() - moment.timestamp() < seconds


def user_data(user, current_room_id):
    return record(
        ("id", user.key),
        ("name", user.name),
        ("role", user.role),
        ("photo_url", user.photo_url),
        ("username", user.username),
        ("current_room_id", current_room_id),
    )


def call_peer(user):
    return record(("id", user.key), ("name", user.name), ("photo_url", user.photo_url))


def contact_peer(user):
    return record(("id", user.id), ("username", user.username or ""), ("name", user.name), ("photo_url", user.photo_url))


def contact_row(contact, viewer_id, other, online):
    # An accepted contact keeps the direction its request had.
    direction = "outgoing" if contact.requester == viewer_id else "incoming"
    return record(
        ("id", contact.id),
        ("user_id", other.id),
        ("username", other.username),
        ("name", other.name),
        ("photo_url", other.photo_url),
        ("role", other.role),
        ("nickname", contact.nicknames.get(viewer_id)),
        ("status", contact.status),
        ("direction", direction),
        ("online", online),
    )


def member_info(state, user, viewer, online):
    return record(
        ("id", user.id),
        ("name", user.name),
        ("role", user.role),
        ("photo_url", user.photo_url),
        ("username", user.username),
        ("online", online),
        ("can_message", state.may_message(viewer.id, user.id)),
    )


def user_search_hit(user, show_email):
    return record(
        ("id", user.id),
        ("name", user.name),
        ("email", user.email if show_email else None),
        ("photo_url", user.photo_url),
        ("username", user.username),
    )


def unread_pm_item(state, peer_id, unread):
    last = unread[-1]
    return record(
        ("sender_id", user_key(peer_id)),
        ("sender_name", _name(state, peer_id)),
        ("sender_role", _role(state, peer_id)),
        ("unread_count", len(unread)),
        ("last_message", last.message),
        ("last_ts", last.ts),
    )


def conversation_summary(state, viewer_id, peer_id, last):
    peer = _user(state, peer_id)
    return record(
        ("peer_id", user_key(peer_id)),
        ("peer_name", _name(state, peer_id)),
        ("peer_role", _role(state, peer_id)),
        ("peer_photo", peer.photo_url if peer else None),
        ("last_message", "" if last.deleted else last.message),
        ("last_ts", last.ts),
        ("unread_count", len(state.private_unread(viewer_id, peer_id))),
    )


def task_comment(state, comment):
    return record(
        ("id", comment.id),
        ("item_id", comment.item_id),
        ("user_id", user_key(comment.user) if comment.user is not None else None),
        ("user_name", _name(state, comment.user) if comment.user is not None else None),
        ("body", comment.body),
        ("kind", comment.kind),
        ("created_at", comment.created_at),
    )


def task_item(state, item):
    return record(
        ("id", item.id),
        ("list_id", item.list_id),
        ("text", item.text),
        ("status", item.status),
        ("assignee_id", item.assignee),
        ("assignee_name", _assignee_name(state, item.assignee)),
        ("position", item.position),
        ("updated_at", item.updated_at),
        ("updated_by_name", _name(state, item.updated_by) if item.updated_by is not None else None),
        ("comment_count", len(item.comments)),
        ("note", item.note),
    )


def _assignee_name(state, key):
    if key is None:
        return None
    user = state.user_by_key(key)
    return user.name if user else key


def task_list(state, tasks):
    return record(
        ("id", tasks.id),
        ("room_id", tasks.room_id),
        ("title", tasks.title),
        ("created_by", user_key(tasks.created_by)),
        ("created_by_name", _name(state, tasks.created_by)),
        ("created_at", tasks.created_at),
        ("items", [task_item(state, item) for item in sorted(tasks.items, key=lambda i: i.position)]),
    )


def ice_server(entry):
    return record(("urls", list(entry.get("urls", []))), ("username", entry.get("username", "")), ("credential", entry.get("credential", "")))


def link_preview(url, preview):
    return record(
        ("url", url),
        ("title", preview.get("title", "")),
        ("description", preview.get("description")),
        ("site", preview.get("site")),
        ("image", preview.get("image")),
    )


def page(messages, has_more):
    return record(("messages", messages), ("has_more", has_more))


def avail(available, reason):
    return record(("available", available), ("reason", reason))


def emoji_data(groups, entries):
    return record(
        ("groups", list(groups)),
        ("emoji", [record(("k", e["k"]), ("c", e["c"]), ("n", e["n"]), ("w", list(e["w"])), ("g", e["g"])) for e in entries]),
    )

