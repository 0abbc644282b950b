"""The service's memory: accounts, rooms, messages, contacts, files and tasks.

Everything lives in one `State` that the single event loop owns, so no lock is
needed. Message order and unread counts go by a global sequence number rather
than by time stamps, because two messages may carry the same millisecond.
"""

import datetime
import hashlib
import hmac
import secrets
from dataclasses import dataclass, field

ROLES = ("user", "admin", "superadmin")
THEMES = ("system", "midnight", "light", "graphite", "paper")
TASK_STATES = ("open", "done", "blocked")


def format_ts(moment):
    return moment.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.") + f"{moment.microsecond // 1000:03d}Z"


def now_ts():
    return format_ts(datetime.datetime.now(datetime.timezone.utc))


def user_key(user_id):
    return f"db-{user_id}"


def parse_user_key(key):
    """The account id of a "db-{}" key, or None for anything else."""
    if not isinstance(key, str) or not key.startswith("db-"):
        return None
    digits = key[3:]
    if not digits.isdigit() or (len(digits) > 1 and digits[0] == "0") or not digits.isascii():
        return None
    return int(digits)


def hash_secret(secret):
    """Salted PBKDF2; the service never keeps a password or room password in clear."""
    salt = secrets.token_bytes(16)
    return salt + hashlib.pbkdf2_hmac("sha256", secret.encode(), salt, 1000)


def secret_matches(stored, secret):
    if not stored or secret is None:
        return False
    salt, digest = stored[:16], stored[16:]
    return hmac.compare_digest(digest, hashlib.pbkdf2_hmac("sha256", secret.encode(), salt, 1000))


@dataclass
class User:
    id: int
    name: str
    username: str | None
    email: str | None
    password_hash: bytes | None
    role: str = "user"
    photo_url: str | None = None
    theme: str | None = None
    email_reminder: bool = False
    accepted_terms: bool = True
    # Which origin holds the account: "main", "alt" or an absolute origin.
    home: str = "main"
    created_at: str = field(default_factory=now_ts)
    muted: set = field(default_factory=set)
    push_devices: list = field(default_factory=list)
    active: bool = True

    @property
    def key(self):
        return user_key(self.id)


@dataclass
class Message:
    """A room message or a private message; `room_id` or `recipient` tells which."""

    id: str
    seq: int
    ts: str
    sender: int
    message: str
    room_id: int | None = None
    recipient: int | None = None
    msg_type: str = ""
    file_ids: list = field(default_factory=list)
    reply_to: dict | None = None
    # Emoji -> user keys, both in the order of their first reaction.
    reactions: dict = field(default_factory=dict)
    edited: bool = False
    deleted: bool = False
    task_list_id: int | None = None


@dataclass
class Room:
    id: int
    name: str
    is_private: bool
    password_hash: bytes | None
    max_capacity: int
    owner_id: int | None
    created_at: str = field(default_factory=now_ts)
    last_activity: str = ""
    # Member id -> the time they joined, in joining order.
    members: dict = field(default_factory=dict)
    messages: list = field(default_factory=list)
    pins: list = field(default_factory=list)
    # Member id -> sequence number of the last message they have read.
    read_seq: dict = field(default_factory=dict)
    # User id -> Unix time until which an admin has barred them.
    barred_until: dict = field(default_factory=dict)


@dataclass
class StoredFile:
    id: int
    filename: str
    mime: str
    data: bytes
    uploader: int
    width: int | None = None
    height: int | None = None
    room_id: int | None = None
    # The two account ids of a private conversation.
    pair: frozenset | None = None
    created_at: str = field(default_factory=now_ts)


@dataclass
class Contact:
    id: int
    requester: int
    addressee: int
    status: str = "pending"
    # Account id -> the nickname that account gave the other side.
    nicknames: dict = field(default_factory=dict)

    def other(self, user_id):
        return self.addressee if user_id == self.requester else self.requester

    def involves(self, user_id):
        return user_id in (self.requester, self.addressee)


@dataclass
class TaskComment:
    id: int
    item_id: int
    user: int | None
    body: str
    kind: str
    created_at: str = field(default_factory=now_ts)


@dataclass
class TaskItem:
    id: int
    list_id: int
    text: str
    created_by: int
    status: str = "open"
    assignee: str | None = None
    position: int = 0
    updated_at: str = field(default_factory=now_ts)
    updated_by: int | None = None
    note: str | None = None
    comments: list = field(default_factory=list)


@dataclass
class TaskList:
    id: int
    room_id: int
    title: str
    created_by: int
    created_at: str = field(default_factory=now_ts)
    items: list = field(default_factory=list)


class State:
    def __init__(self):
        self.users = {}
        self.tokens = {}
        self.rooms = {}
        self.files = {}
        self.contacts = {}
        self.task_lists = {}
        # (reader id, peer id) -> sequence number of the last private message read.
        self.pm_read_seq = {}
        self.private = []
        self.photos = {}
        self.link_previews = {}
        self.preview_images = {}
        self.outbox = []
        self.call_diagnostics = []
        self.reset_requests = {}
        self._counters = {}

    def next_id(self, kind):
        value = self._counters.get(kind, 0) + 1
        self._counters[kind] = value
        return value

    # Accounts and tokens.

    def add_user(self, name, username=None, email=None, password=None, role="user", **extra):
        user = User(
            id=self.next_id("user"),
            name=name,
            username=username,
            email=email,
            password_hash=hash_secret(password) if password else None,
            role=role,
            **extra,
        )
        self.users[user.id] = user
        return user

    def user_by_key(self, key):
        user_id = parse_user_key(key)
        user = self.users.get(user_id) if user_id is not None else None
        return user if user and user.active else None

    def user_by_id(self, user_id):
        user = self.users.get(user_id)
        return user if user and user.active else None

    def user_by_login(self, login):
        """An account by e-mail address or username, letter case ignored."""
        if not isinstance(login, str):
            return None
        wanted = login.strip().lower()
        if wanted.startswith("@"):
            wanted = wanted[1:]
        for user in self.users.values():
            if not user.active or not wanted:
                continue
            if (user.email and user.email.lower() == wanted) or (user.username and user.username.lower() == wanted):
                return user
        return None

    def username_taken(self, username, except_id=None):
        wanted = username.lower()
        return any(
            u.active and u.username and u.username.lower() == wanted and u.id != except_id for u in self.users.values()
        )

    def email_taken(self, email, except_id=None):
        wanted = email.lower()
        return any(u.active and u.email and u.email.lower() == wanted and u.id != except_id for u in self.users.values())

    def issue_token(self, user):
        token = secrets.token_urlsafe(24)
        self.tokens[token] = user.id
        return token

    def user_for_token(self, token):
        user_id = self.tokens.get(token)
        return self.user_by_id(user_id) if user_id is not None else None

    def revoke_tokens(self, user_id):
        for token in [t for t, uid in self.tokens.items() if uid == user_id]:
            del self.tokens[token]

    # Relations between people.

    def contact_between(self, a, b):
        for contact in self.contacts.values():
            if {contact.requester, contact.addressee} == {a, b}:
                return contact
        return None

    def are_contacts(self, a, b):
        contact = self.contact_between(a, b)
        return contact is not None and contact.status == "accepted"

    def share_private_room(self, a, b):
        return any(r.is_private and a in r.members and b in r.members for r in self.rooms.values())

    def may_message(self, a, b):
        """Private messages and calls are open between contacts and between
        people who share a private room."""
        return a != b and (self.are_contacts(a, b) or self.share_private_room(a, b))

    def related_users(self, user_id):
        """Everyone who may hold a copy of this user's name or picture."""
        related = {user_id}
        for contact in self.contacts.values():
            if contact.involves(user_id):
                related.add(contact.other(user_id))
        for room in self.rooms.values():
            if user_id in room.members:
                related.update(room.members)
        for message in self.private:
            if user_id in (message.sender, message.recipient):
                related.update((message.sender, message.recipient))
        return related

    # Rooms.

    def room_listed(self, room, user):
        """Public rooms and those with a password are listed to everyone, other private ones to their members."""
        return not room.is_private or room.password_hash is not None or user.id in room.members

    def room_visible(self, room, user):
        return self.room_listed(room, user) or user.role in ("admin", "superadmin")

    def can_manage_room(self, room, user):
        return room.owner_id == user.id or user.role in ("admin", "superadmin")

    def find_message(self, room, message_id):
        for message in room.messages:
            if message.id == message_id:
                return message
        return None

    def new_message(self, sender, text, **where):
        seq = self.next_id("message")
        prefix = "m" if where.get("room_id") is not None else "p"
        return Message(id=f"{prefix}-{seq}", seq=seq, ts=now_ts(), sender=sender, message=text, **where)

    def room_unread(self, room, user_id):
        if user_id not in room.members:
            return 0
        seen = room.read_seq.get(user_id, 0)
        return sum(1 for m in room.messages if m.seq > seen and m.sender != user_id and not m.deleted)

    def mark_room_read(self, room, user_id):
        if room.messages:
            room.read_seq[user_id] = room.messages[-1].seq

    # Private conversations.

    def conversation(self, a, b):
        return [m for m in self.private if {m.sender, m.recipient} == {a, b}]

    def find_private(self, a, b, message_id):
        for message in self.private:
            if message.id == message_id and {message.sender, message.recipient} == {a, b}:
                return message
        return None

    def private_unread(self, reader, peer):
        seen = self.pm_read_seq.get((reader, peer), 0)
        return [m for m in self.private if m.sender == peer and m.recipient == reader and m.seq > seen and not m.deleted]

    def mark_private_read(self, reader, peer):
        messages = self.conversation(reader, peer)
        if messages:
            self.pm_read_seq[(reader, peer)] = messages[-1].seq

    def conversation_peers(self, user_id):
        """Peers of the user's private conversations, latest conversation first."""
        latest = {}
        for message in self.private:
            if user_id == message.sender:
                latest[message.recipient] = message
            elif user_id == message.recipient:
                latest[message.sender] = message
        return sorted(latest.items(), key=lambda pair: pair[1].seq, reverse=True)

    # Tasks.

    def task_item(self, item_id):
        for task_list in self.task_lists.values():
            for item in task_list.items:
                if item.id == item_id:
                    return task_list, item
        return None, None

    def task_comment(self, comment_id):
        for task_list in self.task_lists.values():
            for item in task_list.items:
                for comment in item.comments:
                    if comment.id == comment_id:
                        return task_list, item, comment
        return None, None, None

    # Removal of an account: its memberships, contacts and tokens go; its
    # messages stay under its name.

    def delete_user(self, user):
        user.active = False
        self.revoke_tokens(user.id)
        for room in self.rooms.values():
            room.members.pop(user.id, None)
            if room.owner_id == user.id:
                room.owner_id = None
        for contact_id in [c.id for c in self.contacts.values() if c.involves(user.id)]:
            del self.contacts[contact_id]
