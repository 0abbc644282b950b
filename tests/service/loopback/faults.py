"""Misbehaviour on request: rules that a test switches on through the control API.

A rule names what it acts on (the live session or REST requests), whom (one
user, or everyone), where (a path prefix and method, for REST) and how often
(a count of connections or requests, or until cleared), and what to do.
"""

import itertools

WS_ACTIONS = {
    # Accept the connection, then send nothing and ignore what arrives.
    "silent",
    # Drop the TCP connection without a Close frame, after `after_frames` frames.
    "close",
    # Send a Close frame, after `after_frames` frames.
    "close_frame",
    # Delay every outgoing frame by `delay_ms`.
    "slow",
    # Send `frames` (or a default set of broken frames) right after Connected.
    "malformed",
    # Refuse the upgrade with 401.
    "reject",
    # Never answer the upgrade.
    "hang",
    # Answer everything but Ping.
    "no_pong",
}

HTTP_ACTIONS = {
    # Wait `delay_ms`, then answer normally.
    "slow",
    # Never answer (until the client gives up or `delay_ms` passes).
    "hang",
    # Answer with `status` (default 200) and `body` (text or JSON).
    "status",
    # Answer 200 with a body that is not JSON (or `body`).
    "malformed",
    # Answer 401 as for an expired token.
    "reject_token",
    # Drop the TCP connection without an answer.
    "close",
    # Answer `status` (default 200) with `size` filler bytes, announced by a
    # Content-Length (`framing` "length", the default) or sent in chunks
    # ("chunked"); with `stall_after`, stop sending after that many bytes and
    # wait for the client to leave.
    "large",
}

FRAMINGS = ("length", "chunked")

# Frames that no reader should accept, plus a few it should take in its stride.
DEFAULT_BAD_FRAMES = [
    "this is not JSON",
    "{\"type\":\"UserChat\"}",
    "{\"type\":3}",
    "[\"Pong\",1]",
    "{\"type\":\"Connected\",\"your_id\":\"a\",\"your_id\":\"b\"}",
    "{\"message\":\"no type\"}",
    "[]",
    "null",
    "{\"type\":\"NoSuchKind\",\"x\":[1,2,3]}",
    "{\"type\":\"RoomHistory\",\"messages\":[{\"sender_id\":\"db-1\"}]}",
    "{\"type\":\"Pong\"} trailing",
    "[" * 200 + "]" * 200,
]

PARAMS = {"delay_ms", "after_frames", "status", "body", "frames", "content_type", "size", "framing", "stall_after"}


class FaultError(ValueError):
    pass


class Rule:
    _ids = itertools.count(1)

    def __init__(self, given):
        target = given.get("target")
        action = given.get("action")
        if target not in ("ws", "http"):
            raise FaultError("target must be \"ws\" or \"http\"")
        actions = WS_ACTIONS if target == "ws" else HTTP_ACTIONS
        if action not in actions:
            raise FaultError(f"{target} action must be one of {', '.join(sorted(actions))}")
        unknown = set(given) - {"target", "action", "user", "path", "method", "count"} - PARAMS
        if unknown:
            raise FaultError(f"unknown keys: {', '.join(sorted(unknown))}")
        for key in ("user", "path", "method"):
            if given.get(key) is not None and not isinstance(given[key], str):
                raise FaultError(f"{key} must be a text")
        for key in ("count", "delay_ms", "after_frames", "status", "size", "stall_after"):
            value = given.get(key)
            if value is not None and (not isinstance(value, int) or isinstance(value, bool) or value < 0):
                raise FaultError(f"{key} must be a whole number of at least 0")
        if given.get("frames") is not None and not (
            isinstance(given["frames"], list) and all(isinstance(f, str) for f in given["frames"])
        ):
            raise FaultError("frames must be a list of texts")
        if given.get("framing") is not None and given["framing"] not in FRAMINGS:
            raise FaultError(f"framing must be one of {', '.join(FRAMINGS)}")
        self.id = next(self._ids)
        self.target = target
        self.action = action
        self.user = given.get("user")
        self.path = given.get("path")
        self.method = given.get("method").upper() if given.get("method") else None
        self.count = given.get("count")
        self.params = {k: given[k] for k in PARAMS if k in given}

    def describe(self):
        out = {"id": self.id, "target": self.target, "action": self.action, "user": self.user, "count": self.count}
        if self.target == "http":
            out.update(path=self.path, method=self.method)
        out.update(self.params)
        return out

    def param(self, key, default=None):
        return self.params.get(key, default)


class Faults:
    def __init__(self):
        self.rules = []

    def add(self, given):
        if not isinstance(given, dict):
            raise FaultError("a fault is a JSON object")
        rule = Rule(given)
        self.rules.append(rule)
        return rule

    def remove(self, rule_id):
        before = len(self.rules)
        self.rules = [r for r in self.rules if r.id != rule_id]
        return len(self.rules) != before

    def clear(self):
        self.rules = []

    def _take(self, predicate):
        for rule in self.rules:
            if predicate(rule):
                if rule.count is not None:
                    rule.count -= 1
                    if rule.count <= 0:
                        self.rules.remove(rule)
                return rule
        return None

    def take_http(self, method, path, user_key):
        def matches(rule):
            return (
                rule.target == "http"
                and (rule.user is None or rule.user == user_key)
                and (rule.path is None or path.startswith(rule.path))
                and (rule.method is None or rule.method == method)
            )

        return self._take(matches)

    def take_ws(self, user_key):
        return self._take(lambda rule: rule.target == "ws" and (rule.user is None or rule.user == user_key))
