"""Contacts and people: the contact list, requests, acceptance, removal and
nicknames, presence, the people search, single profiles and ICE servers."""

from aiohttp import web

from . import records
from .httpkit import Refused, ctx_of, int_field, json_object, ok, path_int, reply, require_user, text_field
from .jsonwire import frame
from .state import Contact

SEARCH_LIMIT = 20
MAX_NICKNAME = 40


def contact_rows(ctx, user):
    rows = []
    for contact in ctx.state.contacts.values():
        if not contact.involves(user.id):
            continue
        other = ctx.state.user_by_id(contact.other(user.id))
        if other is not None:
            rows.append(records.contact_row(contact, user.id, other, ctx.hub.online(other.id)))
    return rows


async def list_contacts(request):
    ctx = ctx_of(request)
    return reply(request, contact_rows(ctx, require_user(request)))


async def request_contact(request):
    ctx = ctx_of(request)
    user = require_user(request)
    body = await json_object(request)
    if "user_id" in body:
        target = ctx.state.user_by_id(int_field(body, "user_id"))
    else:
        target = ctx.state.user_by_login(text_field(body, "username").strip().lstrip("@"))
    if target is None:
        raise Refused(404, "Nobody with that name was found.")
    if target.id == user.id:
        raise Refused(400, "You cannot add yourself.")
    existing = ctx.state.contact_between(user.id, target.id)
    if existing is not None:
        if existing.status == "accepted":
            return reply(request, records.record(("status", "accepted")))
        if existing.requester == user.id:
            return reply(request, records.record(("status", "pending")))
        # They asked first: asking back accepts their request.
        accept(ctx, existing, user)
        return reply(request, records.record(("status", "accepted")))
    contact = Contact(id=ctx.state.next_id("contact"), requester=user.id, addressee=target.id)
    ctx.state.contacts[contact.id] = contact
    ctx.hub.send_user(target.id, frame("ContactRequest", from_=records.contact_peer(user)))
    return reply(request, records.record(("status", "pending")))


def accept(ctx, contact, user):
    contact.status = "accepted"
    ctx.hub.send_user(contact.requester, frame("ContactAccepted", by=records.contact_peer(user)))
    ctx.hub.send_user(user.id, frame("ContactsChanged"))


def own_contact(ctx, request, user):
    contact = ctx.state.contacts.get(path_int(request, "contact_id"))
    if contact is None or not contact.involves(user.id):
        raise Refused(404, "No such contact.")
    return contact


async def accept_contact(request):
    ctx = ctx_of(request)
    user = require_user(request)
    contact = own_contact(ctx, request, user)
    if contact.status != "pending" or contact.addressee != user.id:
        raise Refused(409, "There is no request to accept.")
    accept(ctx, contact, user)
    return ok(request)


async def remove_contact(request):
    ctx = ctx_of(request)
    user = require_user(request)
    contact = own_contact(ctx, request, user)
    del ctx.state.contacts[contact.id]
    other = contact.other(user.id)
    if contact.status == "accepted":
        ctx.hub.send_user(other, frame("ContactRemoved", by=user.id))
    else:
        ctx.hub.send_user(other, frame("ContactsChanged"))
    return ok(request)


async def set_nickname(request):
    ctx = ctx_of(request)
    user = require_user(request)
    contact = own_contact(ctx, request, user)
    body = await json_object(request)
    nickname = text_field(body, "nickname").strip()
    if len(nickname) > MAX_NICKNAME:
        raise Refused(400, f"Nicknames are at most {MAX_NICKNAME} characters.")
    if nickname:
        contact.nicknames[user.id] = nickname
    else:
        contact.nicknames.pop(user.id, None)
    return ok(request)


def announce_presence(ctx, user, online):
    """Tells the user's contacts that they came online or went offline."""
    news = frame("ContactPresence", user_id=user.id, online=online)
    for contact in ctx.state.contacts.values():
        if contact.status == "accepted" and contact.involves(user.id):
            ctx.hub.send_user(contact.other(user.id), news)


async def search_people(request):
    ctx = ctx_of(request)
    user = require_user(request)
    query = request.query.get("q", "").strip().lstrip("@").lower()
    if not query:
        return reply(request, [])
    hits = []
    for person in ctx.state.users.values():
        if not person.active or person.id == user.id:
            continue
        by_email = person.email is not None and person.email.lower() == query
        if by_email or query in person.name.lower() or (person.username and query in person.username.lower()):
            # An e-mail address is shown only to someone who already typed it.
            hits.append(records.user_search_hit(person, show_email=by_email))
    return reply(request, hits[:SEARCH_LIMIT])


async def profile(request):
    ctx = ctx_of(request)
    viewer = require_user(request)
    person = ctx.state.user_by_id(path_int(request, "user_id"))
    if person is None:
        raise Refused(404, "No such person.")
    return reply(request, records.member_info(ctx.state, person, viewer, ctx.hub.online(person.id)))


async def ice_servers(request):
    ctx = ctx_of(request)
    require_user(request)
    return reply(request, records.record(("ice_servers", [records.ice_server(e) for e in ctx.settings["ice_servers"]])))


def routes():
    return [
        web.get("/contacts", list_contacts),
        web.post("/contacts/request", request_contact),
        web.post("/contacts/{contact_id}/accept", accept_contact),
        web.delete("/contacts/{contact_id}", remove_contact),
        web.put("/contacts/{contact_id}/nickname", set_nickname),
        web.get("/users/search", search_people),
        web.get("/users/{user_id}", profile),
        web.get("/calls/ice-servers", ice_servers),
    ]
