"""Task lists: creating lists that post into the room, changing tasks with
their status entries and notices, comments, and who may do what."""

from people import World

PROJECT = 3


async def make_list(person, title="Sprint", items=("One", "Two")):
    made = await person.call("POST", f"/rooms/{PROJECT}/tasks", json_body={"title": title, "items": list(items)})
    assert made.status == 201, made
    return made.json


async def test_a_new_list_is_posted_into_the_room(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        carol = await world.person("carol", connect=True)
        await carol.join_room(PROJECT)
        made = await make_list(alice, items=["  One ", "", "Two"])
        assert list(made) == ["id", "room_id", "title", "created_by", "created_by_name", "created_at", "items"]
        assert [i["text"] for i in made["items"]] == ["One", "Two"] and made["created_by"] == "db-1"
        assert list(made["items"][0]) == [
            "id", "list_id", "text", "status", "assignee_id", "assignee_name", "position",
            "updated_at", "updated_by_name", "comment_count", "note",
        ]
        posted = await carol.live.expect("TaskListPosted", room_id=PROJECT)
        assert posted["entry"]["msg_type"] == "tasks" and posted["entry"]["task_list_id"] == made["id"]
        await carol.live.quiet("UserChat")
        lists = (await carol.call("GET", f"/rooms/{PROJECT}/tasks")).json
        assert [t["title"] for t in lists] == ["Launch checklist", "Sprint"]
        empty = await alice.call("POST", f"/rooms/{PROJECT}/tasks", json_body={"title": " ", "items": []})
        assert empty.status == 400


async def test_status_changes_record_entries_and_notify(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        carol = await world.person("carol", connect=True)
        made = await make_list(alice)
        item = made["items"][0]["id"]
        blocked = await carol.call("PATCH", f"/task-items/{item}", json_body={"status": "blocked", "note": " no key "})
        task = blocked.json["items"][0]
        assert (task["status"], task["note"], task["updated_by_name"]) == ("blocked", "no key", "Carol Example")
        entry = await alice.live.expect("TaskCommentAdded", room_id=PROJECT)
        assert (entry["comment"]["kind"], entry["comment"]["body"]) == ("blocked", "no key")
        await alice.live.expect("TaskListChanged", room_id=PROJECT)

        done = (await carol.call("PATCH", f"/task-items/{item}", json_body={"status": "done"})).json["items"][0]
        assert done["note"] is None
        assert (await alice.live.expect("TaskNotice"))["body"] == "Carol Example finished “One”"

        assigned = (await alice.call("PATCH", f"/task-items/{item}", json_body={"assignee_id": "db-3"})).json["items"][0]
        assert (assigned["assignee_id"], assigned["assignee_name"]) == ("db-3", "Carol Example")
        assert "assigned you" in (await carol.live.expect("TaskNotice"))["body"]
        cleared = (await alice.call("PATCH", f"/task-items/{item}", json_body={"assignee_id": ""})).json["items"][0]
        assert cleared["assignee_id"] is None
        refusals = [{"assignee_id": "db-4"}, {"status": "finished"}, {"text": "  "}, {"colour": "red"}, {}]
        for patch in refusals:
            assert (await alice.call("PATCH", f"/task-items/{item}", json_body=patch)).status == 400, patch


async def test_comments(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        carol = await world.person("carol")
        made = await make_list(alice)
        item = made["items"][1]["id"]
        added = await carol.call("POST", f"/task-items/{item}/comments", json_body={"body": "On it"})
        assert added.status == 201 and list(added.json) == ["id", "item_id", "user_id", "user_name", "body", "kind", "created_at"]
        comment = added.json
        await alice.live.expect("TaskCommentAdded")
        listed = (await alice.call("GET", f"/task-items/{item}/comments")).json
        assert [c["body"] for c in listed] == ["On it"]
        assert (await alice.call("GET", f"/rooms/{PROJECT}/tasks")).json[1]["items"][1]["comment_count"] == 1
        assert (await alice.call("DELETE", f"/task-comments/{comment['id']}")).status == 200  # an admin
        deleted = await alice.live.expect("TaskCommentDeleted")
        assert (deleted["item_id"], deleted["comment_id"]) == (item, comment["id"])
        assert (await carol.call("DELETE", f"/task-comments/{comment['id']}")).status == 404
        assert (await carol.call("POST", f"/task-items/{item}/comments", json_body={"body": ""})).status == 400


async def test_rights_on_lists_and_tasks(svc):
    async with World(svc) as world:
        carol = await world.person("carol")
        dave = await world.person("dave")
        seeded = (await carol.call("GET", f"/rooms/{PROJECT}/tasks")).json[0]
        list_id, item = seeded["id"], seeded["items"][0]["id"]
        # Carol is a member but did not make the list (Alice, the owner, did).
        assert (await carol.call("PATCH", f"/tasks/{list_id}", json_body={"title": "Mine"})).status == 403
        assert (await carol.call("DELETE", f"/tasks/{list_id}")).status == 403
        assert (await carol.call("PATCH", f"/task-items/{item}", json_body={"text": "Changed"})).status == 403
        assert (await carol.call("DELETE", f"/task-items/{item}")).status == 403
        assert (await carol.call("PATCH", f"/task-items/{item}", json_body={"status": "open"})).status == 200
        added = await carol.call("POST", f"/tasks/{list_id}/items", json_body={"text": "Mine"})
        own = added.json["items"][-1]
        assert own["position"] == 3
        assert (await carol.call("PATCH", f"/task-items/{own['id']}", json_body={"text": "Still mine"})).status == 200
        assert (await carol.call("DELETE", f"/task-items/{own['id']}")).status == 200
        # Dave is not a member at all: to him the private room does not exist.
        for method, path, body in [
            ("GET", f"/rooms/{PROJECT}/tasks", None),
            ("POST", f"/tasks/{list_id}/items", {"text": "x"}),
            ("GET", f"/task-items/{item}/comments", None),
        ]:
            assert (await dave.call(method, path, json_body=body)).status == 404, path
        alice = await world.person("alice", connect=True)
        assert (await alice.call("DELETE", f"/tasks/{list_id}")).status == 200
        assert (await alice.live.expect("TaskListDeleted")) == {"type": "TaskListDeleted", "room_id": PROJECT, "list_id": list_id}
        assert (await alice.call("DELETE", f"/tasks/{list_id}")).status == 404
