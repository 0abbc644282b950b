"""Seed data: "empty" for tests that build their own world, "demo" for a service
that looks lived in (people, rooms with history, contacts, conversations, a
task list, pictures).

The demo passwords are for this local stand-in only; they are stored hashed
like every other password.
"""

import datetime

from . import media
from .state import Contact, Room, StoredFile, TaskComment, TaskItem, TaskList, format_ts, hash_secret

SEEDS = ("demo", "empty")

DEMO_PEOPLE = [
    # name, username, email, role, extra
    ("Alice Example", "alice", "alice@example.test", "superadmin", {"theme": "midnight"}),
    ("Bob Example", "bob", "bob@example.test", "admin", {}),
    ("Carol Example", "carol", "carol@example.test", "user", {"theme": "light"}),
    ("Dave Example", "dave", None, "user", {"email_reminder": True}),
    ("Erin Example", None, "erin@example.test", "user", {}),
    ("Frank Example", "frank", "frank@example.test", "user", {"home": "alt"}),
]

CHATTER = [
    "Good morning, everyone!",
    "Morning! Coffee first, then the stand-up.",
    "Has anyone seen the new build?",
    "Yes, it starts much faster now.",
    "The release notes are in the shared folder.",
    "I will read them after lunch.",
    "Reminder: the demo is on Thursday.",
    "Thanks for the reminder 👍",
    "Can we move it to Friday?",
    "Friday works for me.",
]


def demo_password(username):
    return f"{username}-pass"


def load(ctx, name):
    if name not in SEEDS:
        raise ValueError(f"unknown seed {name!r}; known: {', '.join(SEEDS)}")
    if name == "demo":
        _demo(ctx)


def _demo(ctx):
    state = ctx.state
    people = {}
    for full_name, username, email, role, extra in DEMO_PEOPLE:
        login = username or email.split("@")[0]
        user = state.add_user(full_name, username=username, email=email, password=demo_password(login), role=role, **extra)
        people[login] = user
    alice, bob, carol, dave, erin = (people[k] for k in ("alice", "bob", "carol", "dave", "erin"))

    for user in (alice, bob, carol):
        path = f"/uploads/avatars/{user.id}.png"
        state.photos[path] = ("image/png", media.avatar_png(user.name))
        user.photo_url = path

    start = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(days=3)
    clock = [start]

    def tick(minutes=7):
        clock[0] += datetime.timedelta(minutes=minutes)
        return format_ts(clock[0])

    general = _room(state, "General", False, alice, [alice, bob, carol, dave], tick())
    random_room = _room(state, "Random", False, bob, [bob, carol], tick())
    project = _room(state, "Project X", True, alice, [alice, carol], tick())
    # A room with a password is a private one that anyone who knows the
    # password may join without an invitation.
    _room(state, "Locked", True, bob, [bob], tick(), password="letmein")

    authors = [alice, bob, carol, dave]
    for index in range(64):
        sender = authors[index % len(authors)]
        _post(state, general, sender, f"{CHATTER[index % len(CHATTER)]} (#{index + 1})", tick(23))
    last = general.messages
    last[-3].reactions = {"👍": [bob.key, carol.key], "🎉": [alice.key]}
    last[-2].edited = True
    last[-5].deleted = True
    last[-5].message = ""
    quoted = last[-4]
    reply = _post(state, general, carol, "Agreed, Friday it is.", tick())
    reply.reply_to = {"id": quoted.id, "sender_name": bob.name, "excerpt": quoted.message}
    picture = StoredFile(
        id=state.next_id("file"),
        filename="sunrise.png",
        mime="image/png",
        data=media.png(96, 64, lambda x, y: (200 + x // 2, 120 + y, 60, 255)),
        uploader=bob.id,
        width=96,
        height=64,
        room_id=general.id,
    )
    state.files[picture.id] = picture
    with_picture = _post(state, general, bob, "The view from the office", tick())
    with_picture.file_ids = [picture.id]
    notes = StoredFile(
        id=state.next_id("file"),
        filename="notes.txt",
        mime="text/plain",
        data=b"Agenda:\n1. Build\n2. Demo\n",
        uploader=alice.id,
        room_id=general.id,
    )
    state.files[notes.id] = notes
    general.pins = [general.messages[3].id, with_picture.id]
    for member in general.members:
        state.mark_room_read(general, member)
    # Two messages that Alice and Dave have not read yet.
    _post(state, general, bob, "Who wants to review my change?", tick())
    _post(state, general, carol, "I can, after the call.", tick())

    for index, text in enumerate(["Anyone up for lunch?", "Sure, at noon.", "See you there."]):
        _post(state, random_room, (bob, carol)[index % 2], text, tick())

    _post(state, project, alice, "Here is the plan for the next two weeks.", tick())
    tasks = TaskList(id=state.next_id("task_list"), room_id=project.id, title="Launch checklist", created_by=alice.id, created_at=tick())
    for position, (text, status) in enumerate([("Write the announcement", "done"), ("Test the installer", "open"), ("Book the room", "blocked")]):
        item = TaskItem(
            id=state.next_id("task_item"),
            list_id=tasks.id,
            text=text,
            created_by=alice.id,
            status=status,
            position=position,
            updated_at=tick(1),
            updated_by=alice.id,
            note="Waiting for the facilities team" if status == "blocked" else None,
        )
        tasks.items.append(item)
    tasks.items[1].assignee = carol.key
    tasks.items[1].comments.append(TaskComment(id=state.next_id("task_comment"), item_id=tasks.items[1].id, user=carol.id, body="I will take this one.", kind="comment", created_at=tick()))
    state.task_lists[tasks.id] = tasks
    posted = _post(state, project, alice, tasks.title, tick())
    posted.msg_type = "tasks"
    posted.task_list_id = tasks.id

    for a, b, status, nicknames in [
        (alice, bob, "accepted", {}),
        (carol, alice, "accepted", {alice.id: "Caz"}),
        (dave, alice, "pending", {}),
        (alice, erin, "pending", {}),
    ]:
        contact = Contact(id=state.next_id("contact"), requester=a.id, addressee=b.id, status=status, nicknames=nicknames)
        state.contacts[contact.id] = contact

    lines = [
        (alice, bob, "Hi Bob, do you have a minute?"),
        (bob, alice, "Sure, what's up?"),
        (alice, bob, "Could you look at the room settings?"),
        (bob, alice, "Done. Anything else?"),
        (alice, bob, "That's all, thanks!"),
    ]
    for sender, recipient, text in lines:
        _private(state, sender, recipient, text, tick())
    call = _private(state, bob, alice, "Call · 4:12", tick())
    call.msg_type = "call"
    _private(state, alice, carol, "Lunch tomorrow?", tick())
    _private(state, carol, alice, "Yes please!", tick())
    state.mark_private_read(alice.id, bob.id)
    state.mark_private_read(alice.id, carol.id)
    state.mark_private_read(bob.id, alice.id)
    state.mark_private_read(carol.id, alice.id)
    _private(state, bob, alice, "By the way, the demo moved to Friday.", tick())
    _private(state, bob, alice, "Can you tell Carol?", tick())

    preview_id = state.next_id("preview_image")
    state.preview_images[preview_id] = ("image/png", media.png(32, 32, lambda x, y: (40, 90 + x * 4, 160 + y * 2, 255)))
    state.link_previews["https://example.org/"] = {
        "title": "Example Domain",
        "description": "This domain is for use in examples.",
        "site": "example.org",
        "image": f"/link-preview/image/{preview_id}",
    }


def _room(state, name, is_private, owner, members, created_at, password=None):
    room = Room(
        id=state.next_id("room"),
        name=name,
        is_private=is_private,
        password_hash=hash_secret(password) if password else None,
        max_capacity=50,
        owner_id=owner.id,
        created_at=created_at,
        last_activity=created_at,
    )
    for member in members:
        room.members[member.id] = created_at
    state.rooms[room.id] = room
    return room


def _post(state, room, sender, text, ts):
    message = state.new_message(sender.id, text, room_id=room.id)
    message.ts = ts
    room.messages.append(message)
    room.last_activity = ts
    return message


def _private(state, sender, recipient, text, ts):
    message = state.new_message(sender.id, text, recipient=recipient.id)
    message.ts = ts
    state.private.append(message)
    return message
