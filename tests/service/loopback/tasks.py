"""Task lists of rooms: lists, items, states, assignees and comments.

Rights: every member of the room may add tasks, change their state or
assignee and comment. Renaming or deleting a list is for its creator, the
room's owner and administrators; editing or deleting a task also for the
task's creator; deleting a comment for its author and administrators.
"""

from aiohttp import web

from . import records
from .httpkit import Refused, ctx_of, json_object, ok, path_int, reply, require_user, text_field
from .jsonwire import frame
from .messages import post_room_message
from .rooms import member_room
from .state import TASK_STATES, TaskComment, TaskItem, TaskList, now_ts

MAX_TITLE = 120
MAX_TEXT = 500
MAX_ITEMS = 100


def _is_admin(user):
    return user.role in ("admin", "superadmin")


def _room_of_list(ctx, task_list, user):
    return member_room(ctx, task_list.room_id, user)


def _list_or_404(ctx, request, user):
    task_list = ctx.state.task_lists.get(path_int(request, "list_id"))
    if task_list is None:
        raise Refused(404, "No such task list.")
    return task_list, _room_of_list(ctx, task_list, user)


def _item_or_404(ctx, request, user):
    task_list, item = ctx.state.task_item(path_int(request, "item_id"))
    if item is None:
        raise Refused(404, "No such task.")
    return task_list, item, _room_of_list(ctx, task_list, user)


def _may_manage_list(room, task_list, user):
    return task_list.created_by == user.id or room.owner_id == user.id or _is_admin(user)


def _clean(text, limit, what):
    text = text.strip()
    if not text:
        raise Refused(400, f"{what} cannot be empty.")
    if len(text) > limit:
        raise Refused(400, f"{what} is longer than {limit} characters.")
    return text


def announce_list(ctx, task_list):
    ctx.hub.send_users(
        ctx.state.rooms[task_list.room_id].members,
        frame("TaskListChanged", room_id=task_list.room_id, list=records.task_list(ctx.state, task_list)),
    )


def notice(ctx, user_id, room_id, body, actor):
    if user_id is not None and user_id != actor.id:
        ctx.hub.send_user(user_id, frame("TaskNotice", room_id=room_id, body=body))


async def lists_of_room(request):
    ctx = ctx_of(request)
    user = require_user(request)
    room = member_room(ctx, path_int(request, "room_id"), user)
    lists = [t for t in ctx.state.task_lists.values() if t.room_id == room.id]
    return reply(request, [records.task_list(ctx.state, t) for t in lists])


async def create_list(request):
    ctx = ctx_of(request)
    user = require_user(request)
    room = member_room(ctx, path_int(request, "room_id"), user)
    body = await json_object(request)
    title = _clean(text_field(body, "title"), MAX_TITLE, "The title")
    items = body.get("items", [])
    if not isinstance(items, list) or not all(isinstance(i, str) for i in items):
        raise Refused(400, "\"items\" must be a list of texts.")
    texts = [i.strip() for i in items if i.strip()]
    if len(texts) > MAX_ITEMS or any(len(t) > MAX_TEXT for t in texts):
        raise Refused(400, "Too many or too long tasks.")
    task_list = TaskList(id=ctx.state.next_id("task_list"), room_id=room.id, title=title, created_by=user.id)
    for position, text in enumerate(texts):
        task_list.items.append(
            TaskItem(id=ctx.state.next_id("task_item"), list_id=task_list.id, text=text, created_by=user.id, position=position, updated_by=user.id)
        )
    ctx.state.task_lists[task_list.id] = task_list
    message = post_room_message(ctx, room, user, title, msg_type="tasks", task_list_id=task_list.id)
    ctx.hub.send_users(room.members, frame("TaskListPosted", room_id=room.id, entry=records.chat_entry(ctx.state, message)))
    return reply(request, records.task_list(ctx.state, task_list), status=201)


async def rename_list(request):
    ctx = ctx_of(request)
    user = require_user(request)
    task_list, room = _list_or_404(ctx, request, user)
    if not _may_manage_list(room, task_list, user):
        raise Refused(403, "Only the list's creator or the room's owner can rename it.")
    body = await json_object(request)
    task_list.title = _clean(text_field(body, "title"), MAX_TITLE, "The title")
    announce_list(ctx, task_list)
    return reply(request, records.task_list(ctx.state, task_list))


async def delete_list(request):
    ctx = ctx_of(request)
    user = require_user(request)
    task_list, room = _list_or_404(ctx, request, user)
    if not _may_manage_list(room, task_list, user):
        raise Refused(403, "Only the list's creator or the room's owner can delete it.")
    del ctx.state.task_lists[task_list.id]
    ctx.hub.send_users(room.members, frame("TaskListDeleted", room_id=room.id, list_id=task_list.id))
    return ok(request)


async def add_item(request):
    ctx = ctx_of(request)
    user = require_user(request)
    task_list, _ = _list_or_404(ctx, request, user)
    body = await json_object(request)
    text = _clean(text_field(body, "text"), MAX_TEXT, "A task")
    position = max((i.position for i in task_list.items), default=-1) + 1
    task_list.items.append(
        TaskItem(id=ctx.state.next_id("task_item"), list_id=task_list.id, text=text, created_by=user.id, position=position, updated_by=user.id)
    )
    announce_list(ctx, task_list)
    return reply(request, records.task_list(ctx.state, task_list), status=201)


def _status_entry(ctx, room, item, user, status, note):
    comment = TaskComment(id=ctx.state.next_id("task_comment"), item_id=item.id, user=user.id, body=note or "", kind=status)
    item.comments.append(comment)
    ctx.hub.send_users(room.members, frame("TaskCommentAdded", room_id=room.id, comment=records.task_comment(ctx.state, comment)))


async def update_item(request):
    ctx = ctx_of(request)
    user = require_user(request)
    task_list, item, room = _item_or_404(ctx, request, user)
    patch = await json_object(request)
    known = {"text", "status", "note", "assignee_id", "position"}
    if not patch or set(patch) - known:
        raise Refused(400, f"A change names some of: {', '.join(sorted(known))}.")
    changes = {}
    if "text" in patch:
        if item.created_by != user.id and not _may_manage_list(room, task_list, user):
            raise Refused(403, "Only the task's creator can change its text.")
        changes["text"] = _clean(text_field(patch, "text"), MAX_TEXT, "A task")
    if "status" in patch:
        status = text_field(patch, "status")
        if status not in TASK_STATES:
            raise Refused(400, "A task is open, done or blocked.")
        changes["status"] = status
    if "note" in patch:
        note = text_field(patch, "note", allow_null=True)
        changes["note"] = note.strip() if note else None
    if "assignee_id" in patch:
        key = text_field(patch, "assignee_id", allow_null=True) or ""
        assignee = ctx.state.user_by_key(key) if key else None
        if key and (assignee is None or assignee.id not in room.members):
            raise Refused(400, "Tasks can only be assigned to members of the room.")
        changes["assignee"] = assignee.key if assignee else None
    if "position" in patch:
        position = patch["position"]
        if not isinstance(position, int) or isinstance(position, bool) or not 0 <= position < 2**31:
            raise Refused(400, "\"position\" must be a whole number of at least 0.")
        changes["position"] = position
    new_status = changes.get("status")
    for key, value in changes.items():
        setattr(item, key, value)
    if new_status is not None and new_status != "blocked" and "note" not in changes:
        item.note = None
    item.updated_at = now_ts()
    item.updated_by = user.id
    if new_status is not None:
        _status_entry(ctx, room, item, user, new_status, item.note if new_status == "blocked" else "")
        if new_status == "done":
            notice(ctx, task_list.created_by, room.id, f"{user.name} finished “{item.text}”", user)
    if "assignee" in changes and item.assignee:
        notice(ctx, ctx.state.user_by_key(item.assignee).id, room.id, f"{user.name} assigned you “{item.text}”", user)
    announce_list(ctx, task_list)
    return reply(request, records.task_list(ctx.state, task_list))


async def delete_item(request):
    ctx = ctx_of(request)
    user = require_user(request)
    task_list, item, room = _item_or_404(ctx, request, user)
    if item.created_by != user.id and not _may_manage_list(room, task_list, user):
        raise Refused(403, "Only the task's creator or the list's creator can delete it.")
    task_list.items.remove(item)
    announce_list(ctx, task_list)
    return reply(request, records.task_list(ctx.state, task_list))


async def comments(request):
    ctx = ctx_of(request)
    user = require_user(request)
    _, item, _ = _item_or_404(ctx, request, user)
    return reply(request, [records.task_comment(ctx.state, c) for c in item.comments])


async def add_comment(request):
    ctx = ctx_of(request)
    user = require_user(request)
    task_list, item, room = _item_or_404(ctx, request, user)
    body = await json_object(request)
    text = _clean(text_field(body, "body"), MAX_TEXT, "A comment")
    comment = TaskComment(id=ctx.state.next_id("task_comment"), item_id=item.id, user=user.id, body=text, kind="comment")
    item.comments.append(comment)
    ctx.hub.send_users(room.members, frame("TaskCommentAdded", room_id=room.id, comment=records.task_comment(ctx.state, comment)))
    assignee = ctx.state.user_by_key(item.assignee) if item.assignee else None
    notice(ctx, assignee.id if assignee else None, room.id, f"{user.name} commented on “{item.text}”", user)
    announce_list(ctx, task_list)
    return reply(request, records.task_comment(ctx.state, comment), status=201)


async def delete_comment(request):
    ctx = ctx_of(request)
    user = require_user(request)
    task_list, item, comment = ctx.state.task_comment(path_int(request, "comment_id"))
    if comment is None:
        raise Refused(404, "No such comment.")
    room = _room_of_list(ctx, task_list, user)
    if comment.kind != "comment":
        raise Refused(403, "Status entries cannot be deleted.")
    if comment.user != user.id and not _is_admin(user):
        raise Refused(403, "Only the comment's author can delete it.")
    item.comments.remove(comment)
    ctx.hub.send_users(room.members, frame("TaskCommentDeleted", room_id=room.id, item_id=item.id, comment_id=comment.id))
    announce_list(ctx, task_list)
    return ok(request)


def routes():
    return [
        web.get("/rooms/{room_id}/tasks", lists_of_room),
        web.post("/rooms/{room_id}/tasks", create_list),
        web.patch("/tasks/{list_id}", rename_list),
        web.delete("/tasks/{list_id}", delete_list),
        web.post("/tasks/{list_id}/items", add_item),
        web.patch("/task-items/{item_id}", update_item),
        web.delete("/task-items/{item_id}", delete_item),
        web.get("/task-items/{item_id}/comments", comments),
        web.post("/task-items/{item_id}/comments", add_comment),
        web.delete("/task-comments/{comment_id}", delete_comment),
    ]
