"""JSON on the wire: records, live-session frames and their two forms.

The service writes its own JSON with the standard library only, so that it
shares no code (and no mistakes) with the client it is testing. Every record
it sends is a `Record`: a dict whose keys stand in declaration order, which is
also the order of the record's array form. A frame or a REST body can then be
sent in object form (the default) or in array form, where every record turns
into the list of its values.
"""

import json

OBJECT = "object"
ARRAY = "array"
# Array form for the frame and for every record nested in it.
ARRAY_DEEP = "array-deep"
FORMS = (OBJECT, ARRAY, ARRAY_DEEP)


class Record(dict):
    """A record of the service; its keys are in declaration order."""


def record(*pairs):
    return Record(pairs)


def to_array_form(value):
    """Turns every Record inside `value` into the list of its values.

    Plain dicts (call-signal data, admin rows, error bodies) are JSON values
    and keep their object form.
    """
    if isinstance(value, Record):
        return [to_array_form(v) for v in value.values()]
    if isinstance(value, list):
        return [to_array_form(v) for v in value]
    if isinstance(value, dict):
        return {k: to_array_form(v) for k, v in value.items()}
    return value


def dumps(value):
    """Compact JSON, UTF-8 characters written as they are."""
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


# Payload keys of every kind the service sends, in declaration order.
SERVER_KINDS = {
    "Connected": ("your_id",),
    "Users": ("users",),
    "UserJoined": ("user",),
    "UserLeft": ("id",),
    "RoomJoinSuccess": ("room_id", "is_private"),
    "RoomJoinError": ("reason",),
    "RoomLeft": (),
    "RoomHistory": ("room_id", "messages", "has_more", "last_read"),
    "UserChat": ("id", "message_id", "message", "reply_to"),
    "UserFile": ("id", "message_id", "files", "message", "reply_to"),
    "ReactionUpdate": ("message_id", "reactions"),
    "MessageEdited": ("message_id", "message"),
    "MessageDeleted": ("message_id",),
    "PrivateMessageEdited": ("peer_id", "message_id", "message"),
    "PrivateMessageDeleted": ("peer_id", "message_id"),
    "PinsUpdated": ("pins",),
    "RoomActivity": ("room_id",),
    "RoomInvited": ("room_id", "name", "by"),
    "ContactRequest": ("from",),
    "ContactAccepted": ("by",),
    "ContactPresence": ("user_id", "online"),
    "ContactRemoved": ("by",),
    "CallIncoming": ("call_id", "from"),
    "CallAccepted": ("call_id",),
    "CallAnsweredElsewhere": ("call_id",),
    "CallRejected": ("call_id",),
    "CallBusy": ("call_id",),
    "CallEnded": ("call_id", "reason"),
    "CallSignal": ("call_id", "kind", "data"),
    "CallLogged": ("entry",),
    "Kicked": ("reason",),
    "YouWereMuted": ("by", "muted"),
    "UserPrivateMessage": ("from", "id", "message", "ts", "reply_to"),
    "UserPrivateFile": ("from", "id", "files", "message", "ts", "reply_to"),
    "PrivateReactionUpdate": ("peer_id", "message_id", "reactions"),
    "PrivateHistory": ("peer_id", "messages", "can_send", "has_more"),
    "UnreadPrivateNotifications": ("unread",),
    "RecentConversations": ("conversations",),
    "PrivateMessageSent": ("to", "id", "message", "files", "ts", "reply_to"),
    "RoomRead": ("room_id",),
    "PrivateRead": ("peer_id",),
    "RoomsChanged": (),
    "RoomDeleted": ("room_id",),
    "RoomCleared": ("room_id",),
    "RoomMembersChanged": ("room_id",),
    "ContactsChanged": (),
    "UserProfileChanged": ("id", "name", "photo_url"),
    "Typing": ("from", "name", "room_id"),
    "ThemeChanged": ("theme",),
    "AccountDeleted": (),
    "TaskListPosted": ("room_id", "entry"),
    "TaskListChanged": ("room_id", "list"),
    "TaskListDeleted": ("room_id", "list_id"),
    "TaskCommentAdded": ("room_id", "comment"),
    "TaskCommentDeleted": ("room_id", "item_id", "comment_id"),
    "TaskNotice": ("room_id", "body"),
    "SendRejected": ("reason",),
    "Pong": (),
}


class Frame:
    """One live-session message before it is given its form."""

    __slots__ = ("kind", "fields")

    def __init__(self, kind, fields):
        self.kind = kind
        self.fields = fields

    def encode(self, form=OBJECT):
        if form == OBJECT:
            body = {"type": self.kind}
            body.update(self.fields)
            return dumps(body)
        values = [self.fields[k] for k in SERVER_KINDS[self.kind]]
        if form == ARRAY_DEEP:
            values = [to_array_form(v) for v in values]
        return dumps([self.kind] + values)

    def __repr__(self):
        return f"Frame({self.kind})"


def frame(kind_name, /, **fields):
    """Builds a frame of a known kind; every declared field must be given.

    Python keywords cannot be field names, so "from" is passed as `from_`.
    The kind is positional only, because CallSignal has a field named "kind".
    """
    keys = SERVER_KINDS[kind_name]
    if "from_" in fields:
        fields["from"] = fields.pop("from_")
    if set(fields) != set(keys):
        raise ValueError(f"{kind_name} takes {keys}, got {sorted(fields)}")
    return Frame(kind_name, {k: fields[k] for k in keys})


# Fields of every kind the client sends: (key, type, required) in declaration
# order. Types: str, int, bool, opt_str, opt_uint, int_list, json.
CLIENT_KINDS = {
    "Join": (("name", "str", True),),
    "Ping": (),
    "JoinRoom": (("room_id", "int", True), ("password", "opt_str", False)),
    "LeaveRoom": (),
    "Chat": (("message", "str", True), ("reply_to", "opt_str", False)),
    "FileMessage": (("file_ids", "int_list", True), ("message", "opt_str", False), ("reply_to", "opt_str", False)),
    "Reaction": (("message_id", "str", True), ("emoji", "str", True)),
    "EditMessage": (("message_id", "str", True), ("message", "str", True)),
    "DeleteMessage": (("message_id", "str", True),),
    "EditPrivateMessage": (("to", "str", True), ("message_id", "str", True), ("message", "str", True)),
    "DeletePrivateMessage": (("to", "str", True), ("message_id", "str", True)),
    "PinMessage": (("message_id", "str", True),),
    "MuteUser": (("target", "str", True), ("muted", "bool", True)),
    "PrivateChat": (("to", "str", True), ("message", "str", True), ("id", "opt_str", False), ("reply_to", "opt_str", False)),
    "PrivateFile": (
        ("to", "str", True),
        ("file_ids", "int_list", True),
        ("message", "opt_str", False),
        ("id", "opt_str", False),
        ("reply_to", "opt_str", False),
    ),
    "PrivateReaction": (("to", "str", True), ("message_id", "str", True), ("emoji", "str", True)),
    "GetPrivateHistory": (("peer_id", "str", True),),
    "MarkPrivateRead": (("peer_id", "str", True),),
    "Presence": (("active", "bool", True), ("ttl_secs", "opt_uint", False)),
    "CallInvite": (("to", "str", True), ("call_id", "str", True)),
    "CallAccept": (("call_id", "str", True),),
    "CallReject": (("call_id", "str", True),),
    "CallHangup": (("call_id", "str", True),),
    "CallSignal": (("call_id", "str", True), ("kind", "str", True), ("data", "json", True)),
    "CallDiag": (("call_id", "str", True), ("event", "str", True), ("data", "json", True)),
    "CallResume": (("call_id", "str", True),),
    "Typing": (("to", "opt_str", False),),
}

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1


def _is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def _type_ok(kind, value):
    if kind == "str":
        return isinstance(value, str)
    if kind == "opt_str":
        return value is None or isinstance(value, str)
    if kind == "int":
        return _is_int(value) and INT32_MIN <= value <= INT32_MAX
    if kind == "opt_uint":
        return value is None or (_is_int(value) and 0 <= value < 2**32)
    if kind == "bool":
        return isinstance(value, bool)
    if kind == "int_list":
        return isinstance(value, list) and all(_is_int(v) and INT32_MIN <= v <= INT32_MAX for v in value)
    return True


class ClientFrameError(Exception):
    pass


class ClientFrame:
    """A client message as read: its kind, its fields and what was odd about it.

    `problems` lists departures from the compact form the client is meant to
    write (whitespace, "type" not first, fields out of order). They do not make
    the message fail; tests read them through the control API.
    """

    __slots__ = ("kind", "fields", "problems")

    def __init__(self, kind, fields, problems):
        self.kind = kind
        self.fields = fields
        self.problems = problems


def _pairs_without_repeats(pairs):
    seen = set()
    for key, _ in pairs:
        if key in seen:
            raise ClientFrameError(f"duplicate key {key!r}")
        seen.add(key)
    return dict(pairs)


def parse_client_frame(text):
    """Reads one text frame of the client; raises ClientFrameError when unusable."""
    try:
        value = json.loads(text, object_pairs_hook=_pairs_without_repeats)
    except ClientFrameError:
        raise
    except (ValueError, RecursionError) as error:
        raise ClientFrameError(f"not JSON: {error}") from None
    if not isinstance(value, dict):
        raise ClientFrameError("not a JSON object")
    kind = value.get("type")
    if not isinstance(kind, str):
        raise ClientFrameError("no text member \"type\"")
    schema = CLIENT_KINDS.get(kind)
    if schema is None:
        raise ClientFrameError(f"unknown kind {kind!r}")
    problems = []
    if dumps(value) != text:
        problems.append("not compact JSON")
    keys = list(value)
    if keys[0] != "type":
        problems.append("\"type\" is not the first member")
    declared = [name for name, _, _ in schema]
    present = [k for k in keys if k != "type"]
    if [k for k in present if k in declared] != [k for k in declared if k in present]:
        problems.append("fields out of declaration order")
    # The client writes an absent optional as null, except the "to" of Typing,
    # which it leaves out.
    if kind == "Typing":
        if "to" in value and value["to"] is None:
            problems.append("Typing carries \"to\": null instead of leaving it out")
    else:
        for name in declared:
            if name not in value:
                problems.append(f"field {name!r} left out")
    fields = {}
    for name, kind_of, required in schema:
        if name not in value:
            if required:
                raise ClientFrameError(f"{kind}: missing field {name!r}")
            fields[name] = None
            continue
        if not _type_ok(kind_of, value[name]):
            raise ClientFrameError(f"{kind}: field {name!r} has the wrong type")
        fields[name] = value[name]
    return ClientFrame(kind, fields, problems)
