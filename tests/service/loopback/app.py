"""Putting the service together: routes, middleware, the two loopback origins
and TLS."""

import asyncio
import logging
import os
import signal

from aiohttp import web
from aiohttp.abc import AbstractAccessLogger

from . import account, admin, auth, contacts, control, files, messages, rooms, session, tasks
from .context import Context
from .httpkit import record_and_misbehave, refusals
from .tls import make_certificates, server_context

HOST = "127.0.0.1"


def build_app(ctx, with_control=True):
    app = web.Application(
        middlewares=[refusals, record_and_misbehave],
        client_max_size=ctx.settings["max_upload"] + 1024 * 1024,
    )
    app["ctx"] = ctx
    # Order matters where paths overlap: fixed paths before patterns.
    for module in (auth, account, rooms, files, messages, contacts, tasks, admin, session):
        app.add_routes(module.routes())
    if with_control:
        app.add_routes(control.routes())
    return app


class _AccessLog(AbstractAccessLogger):
    """One line per request, without its query: a query can carry a token."""

    def log(self, request, response, time):
        self.logger.info("%s %s %d %.1fms", request.method, request.path, response.status, time * 1000)


class Service:
    """A running service: two listeners (on 127.0.0.1 unless told otherwise) sharing one state."""

    def __init__(self, seed="demo", port=0, alt_port=0, tls_dir=None, tls_mode="valid", with_control=True, host=HOST):
        self.ctx = Context(seed)
        self.host = host
        self.port = port
        self.alt_port = alt_port
        self.tls_dir = tls_dir
        self.tls_mode = tls_mode
        self.with_control = with_control
        self.runner = None

    async def start(self):
        ssl_context = None
        scheme = "http"
        if self.tls_dir:
            paths = make_certificates(self.tls_dir, self.tls_mode)
            ssl_context = server_context(paths)
            self.ctx.ca_file = os.path.abspath(paths["ca"])
            scheme = "https"
        app = build_app(self.ctx, self.with_control)
        self.runner = web.AppRunner(app, access_log_class=_AccessLog, access_log=logging.getLogger("loopback.access"))
        await self.runner.setup()
        ports = []
        for wanted in (self.port, self.alt_port):
            # A short shutdown: a test may stop the service while a reply hangs on purpose.
            site = web.TCPSite(self.runner, self.host, wanted, ssl_context=ssl_context, shutdown_timeout=1.0)
            await site.start()
            ports.append(site._server.sockets[0].getsockname()[1])
        self.ctx.origins["main"] = f"{scheme}://{self.host}:{ports[0]}"
        self.ctx.origins["alt"] = f"{scheme}://{self.host}:{ports[1]}"
        return self.ctx.origins

    async def stop(self):
        await self.ctx.hub.drop_all()
        if self.runner is not None:
            await self.runner.cleanup()


async def serve_forever(service, on_ready):
    origins = await service.start()
    on_ready(origins, service.ctx.ca_file)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, stop.set)
    await stop.wait()
    await service.stop()
