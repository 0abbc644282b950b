"""Call signalling between two connected users.

A call rings every live session of the callee; the session that accepts
becomes the callee's side and the others hear CallAnsweredElsewhere. Signals
are relayed to the other side as they are. A side whose session drops has
`call_grace` seconds to come back with CallResume before the call ends as
"disconnected". Every ended call is logged in the two people's private
conversation.
"""

import asyncio
import time

from . import records
from .jsonwire import frame

RINGING = "ringing"
ACTIVE = "active"


class Call:
    def __init__(self, call_id, caller, callee, caller_connection):
        self.id = call_id
        self.caller = caller
        self.callee = callee
        self.state = RINGING
        self.started = None
        # The connection that speaks for each side; the callee's is set on accept.
        self.sides = {caller.id: caller_connection, callee.id: None}
        self.timers = {}

    def other(self, user_id):
        return self.callee if user_id == self.caller.id else self.caller

    def involves(self, user_id):
        return user_id in self.sides

    def set_timer(self, name, delay, callback):
        self.cancel_timer(name)
        self.timers[name] = asyncio.get_running_loop().call_later(delay, callback)

    def cancel_timer(self, name):
        handle = self.timers.pop(name, None)
        if handle is not None:
            handle.cancel()

    def cancel_timers(self):
        for name in list(self.timers):
            self.cancel_timer(name)


def _call_of(ctx, connection, call_id):
    call = ctx.calls.get(call_id)
    if call is None or not call.involves(connection.user.id):
        connection.send(frame("CallEnded", call_id=call_id, reason="unavailable"))
        return None
    return call


def _busy(ctx, user_id):
    return any(c.involves(user_id) for c in ctx.calls.values())


def _send_side(ctx, call, user_id, message):
    """To the connection that speaks for a side, or to all its sessions while
    the side has none (the callee before it accepts)."""
    connection = call.sides.get(user_id)
    if connection is not None and connection.id in ctx.hub.connections:
        connection.send(message)
    else:
        ctx.hub.send_user(user_id, message)


def _duration_text(seconds):
    seconds = int(seconds)
    return f"{seconds // 60}:{seconds % 60:02d}"


def end_call(ctx, call, outcome, reason=None, tell=()):
    """Removes the call, tells the listed sides CallEnded and logs it."""
    ctx.calls.pop(call.id, None)
    call.cancel_timers()
    for user_id in tell:
        _send_side(ctx, call, user_id, frame("CallEnded", call_id=call.id, reason=reason))
    if outcome == "completed":
        text = f"Call · {_duration_text(time.monotonic() - call.started)}"
    else:
        text = outcome
    message = ctx.state.new_message(call.caller.id, text, recipient=call.callee.id, msg_type="call")
    ctx.state.private.append(message)
    logged = frame("CallLogged", entry=records.pm_entry(ctx.state, message))
    ctx.hub.send_users((call.caller.id, call.callee.id), logged)


def invite(ctx, connection, fields):
    caller = connection.user
    call_id = fields["call_id"]
    if not call_id or call_id in ctx.calls:
        connection.send(frame("CallEnded", call_id=call_id, reason="unavailable"))
        return
    callee = ctx.state.user_by_key(fields["to"])
    if callee is None or callee.id == caller.id:
        connection.send(frame("CallEnded", call_id=call_id, reason="unavailable"))
        return
    if not ctx.state.may_message(caller.id, callee.id):
        connection.send(frame("CallEnded", call_id=call_id, reason="not_allowed"))
        return
    if _busy(ctx, callee.id) or _busy(ctx, caller.id):
        connection.send(frame("CallBusy", call_id=call_id))
        return
    if not ctx.hub.online(callee.id):
        connection.send(frame("CallEnded", call_id=call_id, reason="unavailable"))
        return
    call = Call(call_id, caller, callee, connection)
    ctx.calls[call_id] = call
    ctx.hub.send_user(callee.id, frame("CallIncoming", call_id=call_id, from_=records.call_peer(caller)))

    def ring_out():
        if ctx.calls.get(call_id) is call and call.state == RINGING:
            end_call(ctx, call, "missed call", "timeout", tell=(caller.id, callee.id))

    call.set_timer("ring", ctx.settings["ring_timeout"], ring_out)


def _ringing_for(ctx, connection, call_id):
    """The call that rings this connection's user, or None."""
    call = _call_of(ctx, connection, call_id)
    if call is None or connection.user.id != call.callee.id or call.state != RINGING:
        return None
    return call


def accept(ctx, connection, fields):
    call = _ringing_for(ctx, connection, fields["call_id"])
    if call is None:
        return
    call.state = ACTIVE
    call.started = time.monotonic()
    call.cancel_timer("ring")
    call.sides[call.callee.id] = connection
    _send_side(ctx, call, call.caller.id, frame("CallAccepted", call_id=call.id))
    ctx.hub.send_user(call.callee.id, frame("CallAnsweredElsewhere", call_id=call.id), skip=connection)


def reject(ctx, connection, fields):
    call = _ringing_for(ctx, connection, fields["call_id"])
    if call is None:
        return
    ctx.hub.send_user(call.callee.id, frame("CallAnsweredElsewhere", call_id=call.id), skip=connection)
    _send_side(ctx, call, call.caller.id, frame("CallRejected", call_id=call.id))
    end_call(ctx, call, "declined call")


def hangup(ctx, connection, fields):
    call = _call_of(ctx, connection, fields["call_id"])
    if call is None:
        return
    other = call.other(connection.user.id)
    if call.state == RINGING and connection.user.id == call.callee.id:
        # Hanging up before answering is declining.
        return reject(ctx, connection, fields)
    outcome = "completed" if call.state == ACTIVE else "missed call"
    end_call(ctx, call, outcome, "hangup", tell=(other.id,))


def signal(ctx, connection, fields):
    call = _call_of(ctx, connection, fields["call_id"])
    if call is None:
        return
    other = call.other(connection.user.id)
    relayed = frame("CallSignal", call_id=call.id, kind=fields["kind"], data=fields["data"])
    _send_side(ctx, call, other.id, relayed)


def diagnostic(ctx, connection, fields):
    ctx.state.call_diagnostics.append(
        {"call_id": fields["call_id"], "user": connection.user.key, "event": fields["event"], "data": fields["data"]}
    )


def resume(ctx, connection, fields):
    call = _call_of(ctx, connection, fields["call_id"])
    if call is None:
        return
    user_id = connection.user.id
    if call.state == RINGING and user_id == call.callee.id:
        return
    call.sides[user_id] = connection
    call.cancel_timer(f"grace-{user_id}")


def on_disconnect(ctx, connection):
    """A side's speaking session went away: wait for its CallResume."""
    user_id = connection.user.id
    for call in list(ctx.calls.values()):
        if call.sides.get(user_id) is not connection:
            continue

        def give_up(call=call):
            if ctx.calls.get(call.id) is call and call.sides.get(user_id) is connection:
                outcome = "completed" if call.state == ACTIVE else "missed call"
                end_call(ctx, call, outcome, "disconnected", tell=(call.other(user_id).id,))

        call.set_timer(f"grace-{user_id}", ctx.settings["call_grace"], give_up)
