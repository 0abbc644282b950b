"""Signing in and up: account lookup, password login with its move to the
account's own origin, the sign-up form, username checks, password reset, the
token check and the browser sign-in redirect."""

import re
import time
import urllib.parse

from aiohttp import web

from . import records
from .httpkit import Refused, body_text, ctx_of, json_object, reply, require_user, text_field
from .state import secret_matches

USERNAME = re.compile(r"[A-Za-z0-9_]{3,20}")
EMAIL = re.compile(r"[^@\s]+@[^@\s]+\.[^@\s]+")
USERNAME_RULE = "Usernames are 3 to 20 letters, digits or underscores."
USERNAME_TAKEN = "That username is taken."
MIN_PASSWORD = 8


def username_problem(ctx, username, except_id=None):
    """Why a username cannot be taken, or None when it can."""
    if not USERNAME.fullmatch(username):
        return USERNAME_RULE
    if ctx.state.username_taken(username, except_id):
        return USERNAME_TAKEN
    return None


def check_username(ctx, username, except_id=None):
    problem = username_problem(ctx, username, except_id)
    if problem is not None:
        raise Refused(409 if problem == USERNAME_TAKEN else 400, problem, field="username")
    return username.lower()


def check_email(ctx, email, except_id=None):
    if not EMAIL.fullmatch(email):
        raise Refused(400, "Please enter a valid e-mail address.", field="email")
    if ctx.state.email_taken(email, except_id):
        raise Refused(409, "An account with that e-mail address already exists.", field="email")
    return email


async def locate(request):
    ctx = ctx_of(request)
    body = await json_object(request)
    login = text_field(body, "login")
    user = ctx.state.user_by_login(login)
    here = ctx.origins[ctx.origin_of(request)]
    return reply(request, {"base_url": ctx.home_origin(user) if user else here})


async def login(request):
    ctx = ctx_of(request)
    body = await json_object(request)
    login_text = text_field(body, "email")
    password = text_field(body, "password")
    user = ctx.state.user_by_login(login_text)
    if user is None or not secret_matches(user.password_hash, password):
        raise Refused(401, "Wrong e-mail address, username or password.")
    # An account kept on the other origin (or on a foreign one) is sent there.
    if user.home != ctx.origin_of(request):
        raise Refused(409, "This account is kept on another server.", base_url=ctx.home_origin(user))
    token = ctx.state.issue_token(user)
    ctx.log.info("signed in %s", user.key)
    return reply(request, records.login_response(token, user))


async def signup(request):
    ctx = ctx_of(request)
    text = await body_text(request)
    form = dict(urllib.parse.parse_qsl(text, keep_blank_values=True))
    name = form.get("name", "").strip()
    username = form.get("username", "").strip()
    email = form.get("email", "").strip()
    password = form.get("password", "")
    if not name:
        raise Refused(400, "Please enter your name.", field="name")
    username = check_username(ctx, username)
    # The address is optional: without one the account signs in by username
    # and cannot reset its password.
    email = check_email(ctx, email) if email else None
    if len(password) < MIN_PASSWORD:
        raise Refused(400, f"Passwords need at least {MIN_PASSWORD} characters.", field="password")
    if password != form.get("password_confirm", ""):
        raise Refused(400, "The passwords do not match.", field="password_confirm")
    if form.get("accept_terms") != "on":
        raise Refused(400, "Please accept the terms of use.", field="accept_terms")
    user = ctx.state.add_user(name, username=username, email=email, password=password)
    ctx.log.info("signed up %s", user.key)
    return web.json_response({"ok": True, "id": user.id}, status=201)


async def username_available(request):
    ctx = ctx_of(request)
    wanted = request.query.get("u")
    if wanted is None:
        raise Refused(400, "\"u\" is missing.")
    problem = username_problem(ctx, wanted.strip())
    return reply(request, records.avail(problem is None, problem))


async def password_reset(request):
    ctx = ctx_of(request)
    body = await json_object(request)
    login_text = text_field(body, "login").strip()
    if not login_text:
        raise Refused(400, "Please enter your e-mail address or username.")
    now = time.monotonic()
    window = ctx.settings["reset_window"]
    recent = [t for t in ctx.state.reset_requests.get(login_text.lower(), []) if now - t < window]
    if len(recent) >= ctx.settings["reset_limit"]:
        raise Refused(429, "Too many reset requests. Please wait a minute and try again.")
    recent.append(now)
    ctx.state.reset_requests[login_text.lower()] = recent
    # The answer is the same whether or not the account exists.
    user = ctx.state.user_by_login(login_text)
    if user is not None and user.email:
        ctx.state.outbox.append({"to": user.email, "kind": "password-reset", "user": user.key})
    return web.Response(status=204)


async def me(request):
    return reply(request, records.user_info(require_user(request)))


async def browser_sign_in(request):
    """Stands in for the browser flow: signs in the configured account and sends
    the browser back to the app's loopback listener, and nowhere else."""
    ctx = ctx_of(request)
    port = request.query.get("port", "")
    if request.query.get("native") != "loopback" or not port.isdigit() or not 0 < int(port) < 65536:
        raise Refused(400, "This sign-in needs native=loopback and a port.")
    user = ctx.state.user_by_login(ctx.settings["browser_login"])
    if user is None:
        raise Refused(404, "The browser sign-in account does not exist.")
    token = ctx.state.issue_token(user)
    back = {"token": token}
    # The app's random value for this attempt goes back with the token, so
    # that the app can tell its own sign-in from one another page started.
    if request.query.get("state"):
        back["state"] = request.query["state"]
    raise web.HTTPFound(f"http://127.0.0.1:{int(port)}/?{urllib.parse.urlencode(back, quote_via=urllib.parse.quote)}")


def _page(title, text):
    html = f"<!doctype html><meta charset=\"utf-8\"><title>{title}</title><h1>{title}</h1><p>{text}</p>"
    return web.Response(text=html, content_type="text/html")


async def privacy(request):
    return _page("Privacy notice", "This local test service keeps everything in memory and forgets it when it stops.")


async def terms(request):
    return _page("Terms of use", "This local test service is for development and testing only.")


def routes():
    return [
        web.post("/auth/locate", locate),
        web.post("/login", login),
        web.post("/signup", signup),
        web.get("/users/username-available", username_available),
        web.post("/password-reset/request", password_reset),
        web.get("/user/me", me),
        web.get("/auth/google", browser_sign_in),
        web.get("/privacy", privacy),
        web.get("/terms", terms),
    ]
