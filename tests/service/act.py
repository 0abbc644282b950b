#!/usr/bin/python3
"""A second person for the demo: signs in to the stand-in service as a demo
account and does one thing, so that you can watch it arrive in the program.

    python3 tests/service/act.py bob say General "hello"
    python3 tests/service/act.py bob say @alice "a private hello"
    python3 tests/service/act.py carol type General 10
    python3 tests/service/act.py bob react General 👍
    python3 tests/service/act.py bob react @alice 🎉
    python3 tests/service/act.py bob call alice

A PLACE is a room (its name or number: General, Random, "Project X", Locked,
or 1 … 4) or a person after an @ (a private conversation). A person is a
username (alice, bob, carol, dave) or an e-mail address (erin@example.test).

    say PLACE TEXT     sends TEXT there
    type PLACE [SECS]  shows the account typing there for SECS seconds (6)
    react PLACE EMOJI  puts EMOJI on the newest message there (again: takes
                       it off)
    call PERSON [SECS] rings PERSON, who must be signed in, until they answer
                       or refuse or SECS seconds (30) pass; the call carries
                       no sound, so an answered call is hung up at once

The service is the one `make run` started (its address is in
build/run/service.ready) unless --service gives another. The password is the
demo one ("<name>-pass") unless --password gives another; a room's password
is --room-password (Locked: letmein).
"""

import argparse
import asyncio
import os
import sys
import uuid

try:
    import aiohttp  # noqa: F401
except ImportError:
    # Another Python first on PATH may lack Debian's python3-aiohttp.
    SYSTEM_PYTHON = "/usr/bin/python3"
    if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, *sys.argv])
    raise

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from people import Person, World  # noqa: E402

READY_FILE = os.path.join(HERE, "..", "..", "build", "run", "service.ready")
# How long an answer of the service may take before we give up.
ANSWER_WAIT = 10.0


# The service's reasons for refusing a message, said in words.
REFUSALS = {
    "not_a_contact": "these two are not contacts and share no private room",
    "unknown_user": "there is no such person",
    "rate_limited": "too many messages in a short time",
    "bad_emoji": "that is not an emoji the service knows",
    "too_long": "the text is too long",
    "empty": "the text is empty",
}


class Refused(Exception):
    """What went wrong, said to the person at the terminal."""


class Service:
    """Only what people.World needs of a running service."""

    def __init__(self, base_url):
        self.base_url = base_url.rstrip("/")
        self.ca_file = None


def service_address(given):
    if given:
        return given
    try:
        with open(READY_FILE) as source:
            for line in source:
                if line.startswith("base_url="):
                    return line.strip().split("=", 1)[1]
    except OSError:
        pass
    raise Refused("No demo service is running: start `make run` first, or give its address with --service URL.")


async def first_of(live, kinds, match=None, timeout=ANSWER_WAIT):
    """The next frame whose type is among `kinds` and whose fields equal
    `match` (a SendRejected always counts)."""
    loop = asyncio.get_running_loop()
    deadline = loop.time() + timeout
    while True:
        left = deadline - loop.time()
        if left <= 0:
            raise Refused(f"The service did not answer within {timeout:.0f} s.")
        try:
            value = await live.next(left)
        except asyncio.TimeoutError:
            continue
        except ConnectionError as error:
            raise Refused(f"The service ended the live session ({error}).")
        if not isinstance(value, dict):
            continue
        kind = value.get("type")
        if kind == "SendRejected":
            reason = value.get("reason")
            raise Refused(f"The service refused it: {REFUSALS.get(reason, reason)}.")
        if kind in kinds and all(value.get(k) == v for k, v in (match or {}).items()):
            return value


class Actor:
    def __init__(self, world, arguments):
        self.world = world
        self.arguments = arguments
        self.person = None

    async def sign_in(self):
        login = self.arguments.login
        # The demo password of erin@example.test is erin-pass.
        password = self.arguments.password or f"{login.split('@')[0]}-pass"
        reply = await self.world.call("POST", "/login", json_body={"email": login, "password": password})
        if reply.status != 200:
            try:
                why = reply.json.get("error") or reply.text
            except ValueError:
                why = reply.text
            raise Refused(f"{login} could not sign in: {str(why)[:200]} ({reply.status})")
        answer = reply.json
        self.person = Person(self.world, answer["token"], answer["user"])
        live = await self.world.open_live(self.person.token)
        await live.send("Join", name=self.person.user["name"])
        await first_of(live, {"Connected"})
        return live

    async def person_key(self, name):
        name = name.lstrip("@")
        reply = await self.person.call("GET", "/users/search", params={"q": name})
        if reply.status != 200:
            raise Refused(f"Could not look for {name}: {reply.status}.")
        hits = reply.json
        exact = [h for h in hits if name.lower() in ((h.get("username") or "").lower(), (h.get("email") or "").lower())]
        chosen = exact or (hits if len(hits) == 1 else [])
        if not chosen:
            raise Refused(f"No one called {name} (try a username such as alice, or an e-mail address).")
        return f"db-{chosen[0]['id']}", chosen[0]["name"]

    async def room(self, place):
        reply = await self.person.call("GET", "/rooms")
        if reply.status != 200:
            raise Refused(f"Could not list the rooms: {reply.status}.")
        for room in reply.json:
            if str(room["id"]) == place or room["name"].lower() == place.lower():
                return room
        names = ", ".join(r["name"] for r in reply.json)
        raise Refused(f"{self.arguments.login} sees no room {place!r} (there are: {names}).")

    async def enter_room(self, live, place):
        """Joins the room; gives it and its newest messages."""
        room = await self.room(place)
        await live.send("JoinRoom", room_id=room["id"], password=self.arguments.room_password)
        answer = await first_of(live, {"RoomJoinSuccess", "RoomJoinError"})
        if answer["type"] == "RoomJoinError":
            hint = " (give it with --room-password)" if room.get("has_password") else ""
            reason = str(answer["reason"]).rstrip(".")
            raise Refused(f"{self.arguments.login} could not enter {room['name']}: {reason}{hint}.")
        history = await first_of(live, {"RoomHistory"}, {"room_id": room["id"]})
        return room, history["messages"]

    async def say(self, live, place, text):
        login = self.arguments.login
        if place.startswith("@"):
            key, name = await self.person_key(place)
            await live.send("PrivateChat", to=key, message=text, id=str(uuid.uuid4()), reply_to=None)
            sent = await first_of(live, {"PrivateMessageSent"}, {"to": key})
            return f"{login} wrote to {name} (message {sent['id']})."
        room, _ = await self.enter_room(live, place)
        await live.send("Chat", message=text, reply_to=None)
        said = await first_of(live, {"UserChat"}, {"id": self.person.key, "message": text})
        return f"{login} said in {room['name']} (message {said['message_id']})."

    async def type(self, live, place, seconds):
        if place.startswith("@"):
            key, where = await self.person_key(place)
        else:
            room, _ = await self.enter_room(live, place)
            key, where = None, room["name"]
        print(f"{self.arguments.login} is typing in {where} for {seconds:g} s …", flush=True)
        loop = asyncio.get_running_loop()
        end = loop.time() + seconds
        # Typing shows for a few seconds after each notice; they are repeated
        # for as long as it should show.
        while loop.time() < end:
            await live.send("Typing", to=key)
            await asyncio.sleep(min(2.0, max(0.0, end - loop.time())))
        return f"{self.arguments.login} stopped typing."

    async def react(self, live, place, emoji):
        login = self.arguments.login
        if place.startswith("@"):
            key, name = await self.person_key(place)
            await live.send("GetPrivateHistory", peer_id=key)
            history = await first_of(live, {"PrivateHistory"}, {"peer_id": key})
            if not history["messages"]:
                raise Refused(f"{login} and {name} have no messages to react to.")
            newest = history["messages"][-1]["id"]
            await live.send("PrivateReaction", to=key, message_id=newest, emoji=emoji)
            await first_of(live, {"PrivateReactionUpdate"}, {"message_id": newest})
            return f"{login} reacted with {emoji} to message {newest} with {name}."
        room, messages = await self.enter_room(live, place)
        if not messages:
            raise Refused(f"{room['name']} has no messages to react to.")
        newest = messages[-1]["id"]
        await live.send("Reaction", message_id=newest, emoji=emoji)
        await first_of(live, {"ReactionUpdate"}, {"message_id": newest})
        return f"{login} reacted with {emoji} to message {newest} in {room['name']}."

    async def call(self, live, person, seconds):
        key, name = await self.person_key(person)
        call_id = str(uuid.uuid4())
        await live.send("CallInvite", to=key, call_id=call_id)
        print(f"{self.arguments.login} is calling {name} …", flush=True)
        ends = {"CallAccepted", "CallRejected", "CallBusy", "CallEnded"}
        try:
            answer = await first_of(live, ends, {"call_id": call_id}, timeout=seconds)
        except Refused:
            await live.send("CallHangup", call_id=call_id)
            return f"{name} did not answer within {seconds:g} s; {self.arguments.login} hung up."
        except asyncio.CancelledError:
            await live.send("CallHangup", call_id=call_id)
            raise
        kind = answer["type"]
        if kind == "CallAccepted":
            await live.send("CallHangup", call_id=call_id)
            return f"{name} answered; this call carries no sound, so {self.arguments.login} hung up."
        if kind == "CallRejected":
            raise Refused(f"{name} refused the call.")
        if kind == "CallBusy":
            raise Refused(f"{name} is busy in another call.")
        reason = answer.get("reason")
        if reason == "unavailable":
            raise Refused(f"{name} is not signed in anywhere, so nothing rang.")
        if reason == "not_allowed":
            raise Refused(f"{self.arguments.login} may not call {name}: they are not contacts and share no private room.")
        raise Refused(f"The call ended: {reason}.")


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Act as a second demo account while you watch the program.",
        epilog=__doc__.split("\n\n", 2)[2],
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    parser.add_argument("--service", metavar="URL", help="the service's address (default: the one `make run` started)")
    parser.add_argument("--password", help='the account\'s password (default: "<name>-pass")')
    parser.add_argument("--room-password", help="the room's password, for a room that has one")
    parser.add_argument("login", help="the account to act as: alice, bob, carol, dave or erin@example.test")
    parser.add_argument("action", choices=("say", "type", "react", "call"))
    parser.add_argument("place", help="a room (name or number) or @person; for call, a person")
    parser.add_argument("rest", nargs="?", help="say: the text; type and call: seconds; react: the emoji")
    arguments = parser.parse_args(argv)
    if arguments.action in ("say", "react") and not arguments.rest:
        parser.error(f"{arguments.action} needs {'the text' if arguments.action == 'say' else 'an emoji'}")
    if arguments.action in ("type", "call"):
        default = 6.0 if arguments.action == "type" else 30.0
        try:
            arguments.seconds = float(arguments.rest) if arguments.rest else default
        except ValueError:
            parser.error(f"{arguments.action}: {arguments.rest!r} is not a number of seconds")
    return arguments


async def act(arguments):
    async with World(Service(service_address(arguments.service))) as world:
        actor = Actor(world, arguments)
        try:
            live = await actor.sign_in()
        except OSError as error:
            raise Refused(f"Could not reach the service at {world.base_url}: {error}.")
        action = arguments.action
        if action == "say":
            return await actor.say(live, arguments.place, arguments.rest)
        if action == "type":
            return await actor.type(live, arguments.place, arguments.seconds)
        if action == "react":
            return await actor.react(live, arguments.place, arguments.rest)
        return await actor.call(live, arguments.place, arguments.seconds)


def main(argv=None):
    arguments = parse_arguments(sys.argv[1:] if argv is None else argv)
    try:
        print(asyncio.run(act(arguments)))
    except Refused as refusal:
        print(refusal, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
