"""What every handler reaches through `request.app["ctx"]`: state, connections,
fault rules, adjustable settings and the record of what clients sent."""

import collections
import copy
import logging

from . import seed as seeds
from .faults import Faults
from .hub import Hub
from .jsonwire import FORMS
from .state import State

DEFAULT_SETTINGS = {
    # Form of live-session frames and REST bodies: "object", "array" or "array-deep".
    "ws_form": "object",
    "rest_form": "object",
    "history_page": 50,
    "ring_timeout": 30.0,
    # How long a call waits for a party whose live session dropped.
    "call_grace": 10.0,
    "rate_limit_count": 30,
    "rate_limit_window": 10.0,
    "max_upload": 25 * 1024 * 1024,
    "ice_servers": [{"urls": ["stun:127.0.0.1:3478"]}],
    # The account that the browser sign-in hands out.
    "browser_login": "alice",
    "reset_limit": 3,
    "reset_window": 60.0,
}

SETTING_TYPES = {
    "ws_form": str,
    "rest_form": str,
    "history_page": int,
    "ring_timeout": float,
    "call_grace": float,
    "rate_limit_count": int,
    "rate_limit_window": float,
    "max_upload": int,
    "ice_servers": list,
    "browser_login": str,
    "reset_limit": int,
    "reset_window": float,
}

REQUEST_LOG_LENGTH = 2000


class Context:
    def __init__(self, seed_name="demo"):
        self.log = logging.getLogger("loopback")
        self.origins = {"main": "", "alt": ""}
        self.ca_file = None
        self.state = State()
        self.hub = Hub(self)
        self.faults = Faults()
        self.settings = copy.deepcopy(DEFAULT_SETTINGS)
        self.requests = collections.deque(maxlen=REQUEST_LOG_LENGTH)
        self.calls = {}
        self.rate = {}
        self.seed_name = seed_name
        seeds.load(self, seed_name)

    def origin_of(self, request):
        """Which of the two origins a request reached: "main" or "alt"."""
        sockname = request.transport.get_extra_info("sockname") if request.transport else None
        port = sockname[1] if sockname else None
        return "alt" if port is not None and port == self.alt_port else "main"

    @property
    def alt_port(self):
        origin = self.origins.get("alt") or ""
        return int(origin.rsplit(":", 1)[1]) if origin.count(":") == 2 else None

    def home_origin(self, user):
        return self.origins.get(user.home) or user.home

    async def reset(self, seed_name=None):
        """Back to a fresh seeded state; every live session is dropped."""
        await self.hub.drop_all()
        for call in list(self.calls.values()):
            call.cancel_timers()
        self.calls.clear()
        self.rate.clear()
        self.state = State()
        self.faults.clear()
        self.settings = copy.deepcopy(DEFAULT_SETTINGS)
        self.requests.clear()
        self.seed_name = seed_name or self.seed_name
        seeds.load(self, self.seed_name)

    def update_settings(self, changes):
        for key, value in changes.items():
            kind = SETTING_TYPES.get(key)
            if kind is None:
                raise ValueError(f"unknown setting {key!r}")
            if kind is float and isinstance(value, int) and not isinstance(value, bool):
                value = float(value)
            if not isinstance(value, kind) or isinstance(value, bool):
                raise ValueError(f"setting {key!r} takes a {kind.__name__}")
            if key in ("ws_form", "rest_form") and value not in FORMS:
                raise ValueError(f"setting {key!r} takes one of {', '.join(FORMS)}")
        self.settings.update(changes)
