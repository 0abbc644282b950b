"""The demo's second person (act.py): what it does arrives at the person
watching, and what it cannot do is said and ends with exit code 1."""

import asyncio
import os
import sys

import pytest

from people import World

ACT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "act.py")


async def act(service, *arguments):
    process = await asyncio.create_subprocess_exec(
        sys.executable,
        ACT,
        "--service",
        service.base_url,
        *arguments,
        stdout=asyncio.subprocess.PIPE,
        stderr=asyncio.subprocess.PIPE,
    )
    out, err = await process.communicate()
    return process.returncode, out.decode(), err.decode()


# What alice, in General, sees of each thing bob does.
SEEN_BY_ALICE = [
    (("bob", "say", "General", "hello from bob"), "UserChat", {"message": "hello from bob"}),
    (("bob", "say", "@alice", "just for you"), "UserPrivateMessage", {"message": "just for you"}),
    (("bob", "type", "@alice", "1"), "Typing", {"room_id": None}),
    (("carol", "type", "General", "1"), "Typing", {"room_id": 1}),
    (("bob", "react", "General", "👍"), "ReactionUpdate", {}),
    (("bob", "react", "@alice", "🎉"), "PrivateReactionUpdate", {}),
    (("erin@example.test", "say", "1", "erin by e-mail"), "UserChat", {"message": "erin by e-mail"}),
]


@pytest.mark.parametrize("arguments,kind,fields", SEEN_BY_ALICE, ids=lambda v: " ".join(v) if isinstance(v, tuple) else None)
async def test_what_the_second_person_does_arrives(svc, arguments, kind, fields):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        await alice.join_room(1)
        code, out, err = await act(svc, *arguments)
        assert code == 0, err
        assert out.strip(), "act.py says what it did"
        await alice.live.expect(kind, timeout=20, **fields)


async def test_a_call_rings_and_a_refusal_is_said(svc):
    async with World(svc) as world:
        alice = await world.person("alice", connect=True)
        calling = asyncio.ensure_future(act(svc, "bob", "call", "alice", "60"))
        incoming = await alice.live.expect("CallIncoming", timeout=20)
        assert incoming["from"]["name"] == "Bob Example"
        await alice.live.send("CallReject", call_id=incoming["call_id"])
        code, _, err = await calling
        assert code == 1
        assert "refused the call" in err


@pytest.mark.parametrize(
    "arguments,said",
    [
        (("zed", "say", "General", "hi"), "zed could not sign in"),
        (("bob", "say", "Nowhere", "hi"), "bob sees no room 'Nowhere'"),
        (("carol", "say", "Locked", "hi"), "give it with --room-password"),
        (("dave", "say", "@bob", "hi"), "not contacts"),
        (("bob", "call", "alice", "5"), "not signed in anywhere"),
        (("bob", "call", "carol", "5"), "may not call"),
        (("bob", "say", "@nobody", "hi"), "No one called nobody"),
    ],
    ids=lambda v: " ".join(v) if isinstance(v, tuple) else None,
)
async def test_what_cannot_be_done_is_said(svc, arguments, said):
    code, _, err = await act(svc, *arguments)
    assert code == 1
    assert said in err


async def test_a_room_password_lets_the_second_person_in(svc):
    async with World(svc) as world:
        bob = await world.person("bob", connect=True)
        await bob.join_room(4)
        code, _, err = await act(svc, "--room-password", "letmein", "carol", "say", "Locked", "let in")
        assert code == 0, err
        await bob.live.expect("UserChat", timeout=20, message="let in")


def test_without_a_running_demo_it_says_how_to_start_one(tmp_path):
    import subprocess

    environment = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    # A copy of the script beside no build folder finds no ready file.
    copy = tmp_path / "tests" / "service"
    copy.mkdir(parents=True)
    for name in ("act.py", "people.py"):
        (copy / name).write_text(open(os.path.join(os.path.dirname(ACT), name), encoding="utf-8").read(), encoding="utf-8")
    done = subprocess.run([sys.executable, str(copy / "act.py"), "bob", "say", "General", "hi"], capture_output=True, text=True, env=environment)
    assert done.returncode == 1
    assert "start `make run` first" in done.stderr
