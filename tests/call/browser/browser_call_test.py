#!/usr/bin/python3
"""A real call between our engine and headless Chromium.

Our side is the call_peer program (the real engine over webrtcbin, the disk
audio driver, a 440 Hz microphone); the browser side is peer_page.html in
headless Chromium with a 1000 Hz oscillator as its microphone. Signalling
goes through the stand-in service exactly as the client's does: a bridge
here signs in as the browser's user and relays between the live session and
the page.

Network: the test runs itself again under `unshare -rn`. The stand-in, the
bridge and call_peer live in that namespace (loopback for signalling, v0
198.18.0.1 for media); Chromium lives in a namespace of its own with v1
198.18.0.2 and reaches the page through a forwarder on its own loopback and
a Unix socket, so cutting v0 cuts the media path only. Nothing leaves.

Cases: our side calls (tones both ways, concealment below 1 %, a 20 s cut
recovered within 5 s of the link's return); the browser calls (tones both
ways, a browser restartIce with new credentials on both sides). The test
fails, and never skips, when Chromium or a namespace is missing.

    browser_call_test.py --call-peer PATH --source-dir DIR [--case NAME]
"""

import argparse
import asyncio
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

MARK = "MORAVINE_BROWSER_NETNS"
HERE = os.path.dirname(os.path.abspath(__file__))
PAGE_PORT = 8765
# The package's binary itself: its launcher script sources checks that
# misread the mounts of a private namespace.
CHROMIUM_PACKAGE = "/usr/bin/chromium"
CHROMIUM = "/usr/lib/chromium/chromium"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def shell(command):
    return subprocess.run(command, shell=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


# ---- outside: checks, then the same script in a namespace -------------------

def run_outside(arguments):
    check(os.access(CHROMIUM_PACKAGE, os.X_OK) and os.access(CHROMIUM, os.X_OK),
          f"{CHROMIUM} is missing: install the Debian package chromium")
    check(os.access(arguments.call_peer, os.X_OK), f"no call_peer at {arguments.call_peer}")
    probe = shell("unshare -rn true")
    check(probe.returncode == 0, f"unshare -rn is not allowed here, no private network namespace: {probe.stdout}")
    environment = dict(os.environ, **{MARK: "1"})
    return subprocess.call(["unshare", "-rn", sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env=environment)


# ---- the forwarder, in Chromium's namespace ---------------------------------

async def forward(port, socket_path):
    async def pipe(reader, writer):
        try:
            while data := await reader.read(65536):
                writer.write(data)
                await writer.drain()
        except (ConnectionError, asyncio.CancelledError):
            pass
        finally:
            writer.close()

    async def accepted(reader, writer):
        try:
            upstream_reader, upstream_writer = await asyncio.open_unix_connection(socket_path)
        except OSError:
            writer.close()
            return
        await asyncio.gather(pipe(reader, upstream_writer), pipe(upstream_reader, writer))

    server = await asyncio.start_server(accepted, "127.0.0.1", port)
    async with server:
        await server.serve_forever()


# ---- inside: the network, the service, the bridge and both sides ------------

class Network:
    def __init__(self, work):
        self.work = work
        self.browser_shell = None

    def make(self):
        for step in ("ip link set lo up", "ip link add v0 type veth peer name v1",
                     "ip addr add 198.18.0.1/24 dev v0", "ip link set v0 up"):
            result = shell(step)
            check(result.returncode == 0, f"{step}: {result.stdout}")

    def start_browser(self, page_url, socket_path, log_path):
        profile = os.path.join(self.work, "profile")
        flags = [
            "--headless=new", "--no-sandbox", "--use-fake-ui-for-media-stream",
            "--disable-features=WebRtcHideLocalIpsWithMdns",
            f"--unsafely-treat-insecure-origin-as-secure=http://127.0.0.1:{PAGE_PORT}",
            "--autoplay-policy=no-user-gesture-required", "--no-first-run", "--disable-gpu", "--disable-dev-shm-usage",
            f"--user-data-dir={profile}", page_url,
        ]
        inner = (
            "while ! ip link show v1 > /dev/null 2>&1; do sleep 0.05; done; "
            "ip link set lo up && ip addr add 198.18.0.2/24 dev v1 && ip link set v1 up || exit 3; "
            f"{sys.executable} {os.path.abspath(__file__)} --forward {PAGE_PORT} {socket_path} & "
            f"exec {CHROMIUM} " + " ".join(f"'{f}'" for f in flags)
        )
        log = open(log_path, "w")
        self.browser_shell = subprocess.Popen(["unshare", "-n", "sh", "-c", inner], stdout=log, stderr=subprocess.STDOUT,
                                              start_new_session=True)
        time.sleep(0.3)
        moved = shell(f"ip link set v1 netns {self.browser_shell.pid}")
        check(moved.returncode == 0, f"v1 could not be moved: {moved.stdout}")

    def link(self, up):
        result = shell(f"ip link set v0 {'up' if up else 'down'}")
        check(result.returncode == 0, result.stdout)

    def stop(self):
        if self.browser_shell and self.browser_shell.poll() is None:
            os.killpg(self.browser_shell.pid, signal.SIGKILL)
            self.browser_shell.wait()
        # The next case makes the pair again.
        shell("ip link del v0")


class Bridge:
    """Signs in as the browser's user, relays call signals between the live
    session and the page, and answers the test's requests to the page."""

    def __init__(self, base_url, socket_path):
        sys.path.insert(0, os.path.join(ARGUMENTS.source_dir, "tests", "service"))
        self.base_url = base_url
        self.socket_path = socket_path
        self.page = None
        self.page_ready = asyncio.Event()
        self.replies = {}
        self.next_id = 0
        self.events = []
        self.call_id = None
        self.accepted = asyncio.Event()
        # What the page is told when the call is accepted, before any signal.
        self.start_message = None

    async def open(self, login):
        from aiohttp import web
        from people import World

        class Service:
            base_url = self.base_url
            ca_file = None

        self.world = World(Service())
        await self.world.__aenter__()
        self.person = await self.world.person(login, connect=True)
        app = web.Application()
        app.router.add_get("/", self.serve_page)
        app.router.add_get("/ws", self.serve_socket)
        self.runner = web.AppRunner(app)
        await self.runner.setup()
        await web.UnixSite(self.runner, self.socket_path).start()
        self.relay = asyncio.create_task(self.relay_live())

    async def close(self):
        self.relay.cancel()
        await self.world.__aexit__(None, None, None)
        await self.runner.cleanup()

    async def serve_page(self, request):
        from aiohttp import web
        with open(os.path.join(HERE, "peer_page.html"), encoding="utf-8") as page:
            return web.Response(text=page.read(), content_type="text/html")

    async def serve_socket(self, request):
        from aiohttp import web, WSMsgType
        ws = web.WebSocketResponse()
        await ws.prepare(request)
        self.page = ws
        async for message in ws:
            if message.type != WSMsgType.TEXT:
                continue
            value = json.loads(message.data)
            op = value.get("op")
            if op == "ready":
                self.page_ready.set()
            elif op == "signal":
                await self.person.live.send("CallSignal", call_id=self.call_id, kind=value["kind"], data=value["data"])
            elif op == "stats":
                future = self.replies.pop(value["id"], None)
                if future and not future.done():
                    future.set_result(value["stats"])
            else:
                self.events.append(value)
                print(f"page: {json.dumps(value)}", flush=True)
        return ws

    async def relay_live(self):
        while True:
            value = await self.person.live.next(timeout=3600)
            kind = value.get("type")
            if kind == "CallIncoming":
                self.call_id = value["call_id"]
                await self.person.live.send("CallAccept", call_id=self.call_id)
                await self.tell(self.start_message)
                self.accepted.set()
            elif kind == "CallAccepted":
                await self.tell(self.start_message)
                self.accepted.set()
            elif kind == "CallSignal" and value.get("call_id") == self.call_id:
                await self.tell({"op": "signal", "kind": value["kind"], "data": value["data"]})
            elif kind in ("CallEnded", "CallRejected", "CallBusy"):
                self.events.append(value)

    async def tell(self, message):
        await self.page_ready.wait()
        await self.page.send_str(json.dumps(message))

    async def stats(self):
        self.next_id += 1
        future = asyncio.get_running_loop().create_future()
        self.replies[self.next_id] = future
        await self.tell({"op": "stats", "id": self.next_id})
        return await asyncio.wait_for(future, 10)


class OurSide:
    def __init__(self, work, base_url):
        self.work = work
        self.base_url = base_url
        self.process = None
        self.log_path = os.path.join(work, "ours", "log")

    def start(self, role_arguments, seconds):
        os.makedirs(os.path.dirname(self.log_path), exist_ok=True)
        command = [ARGUMENTS.call_peer, "--base-url", self.base_url, "--login", "alice", "--password", "alice-pass",
                   *role_arguments, "--ice", "[]", "--tone", "440", "--dir", os.path.dirname(self.log_path),
                   "--seconds", str(seconds), "--paced"]
        self.process = subprocess.Popen(command, stdout=open(self.log_path, "w"), stderr=subprocess.STDOUT)

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    async def wait_for(self, text, limit):
        until = time.monotonic() + limit
        while time.monotonic() < until:
            if text in self.log():
                return True
            await asyncio.sleep(0.1)
        return False

    async def finish(self, limit):
        until = time.monotonic() + limit
        while self.process.poll() is None and time.monotonic() < until:
            await asyncio.sleep(0.2)
        if self.process.poll() is None:
            self.process.kill()
        return self.process.wait()

    def tone(self, hz):
        match = re.search(rf"tone {hz} ([0-9.e+-]+)", self.log())
        return float(match.group(1)) if match else -1.0


async def received(bridge):
    stats = await bridge.stats()
    return (stats.get("inbound") or {}).get("packetsReceived", 0), stats


async def wait_for_packets(bridge, limit):
    """Seconds until the browser's received count moves, or None."""
    started = time.monotonic()
    first, _ = await received(bridge)
    while time.monotonic() - started < limit:
        await asyncio.sleep(0.25)
        now, _ = await received(bridge)
        if now > first:
            return time.monotonic() - started
    return None


class Case:
    def __init__(self, name):
        self.name = name
        self.work = tempfile.mkdtemp(prefix=f"moravine-browser-{name}-")
        self.network = Network(self.work)
        self.service = None
        self.bridge = None
        self.ours = None

    async def __aenter__(self):
        self.network.make()
        ready = os.path.join(self.work, "ready")
        self.service = subprocess.Popen(
            [sys.executable, os.path.join(ARGUMENTS.source_dir, "tests", "service", "server.py"), "--seed", "demo",
             "--ready-file", ready], stdout=open(os.path.join(self.work, "service.log"), "w"), stderr=subprocess.STDOUT)
        for _ in range(200):
            if os.path.exists(ready):
                break
            await asyncio.sleep(0.1)
        with open(ready) as text:
            base_url = re.search(r"base_url=(\S+)", text.read()).group(1)
        socket_path = os.path.join(self.work, "page.sock")
        self.bridge = Bridge(base_url, socket_path)
        await self.bridge.open("bob")
        self.network.start_browser(f"http://127.0.0.1:{PAGE_PORT}/", socket_path, os.path.join(self.work, "chromium.log"))
        try:
            await asyncio.wait_for(self.bridge.page_ready.wait(), 30)
        except asyncio.TimeoutError:
            raise Failure("the page did not load in Chromium:\n" + self.text("chromium.log")[-3000:])
        self.ours = OurSide(self.work, base_url)
        return self

    async def __aexit__(self, kind, value, trace):
        if kind is not None and self.ours and self.ours.process:
            print(f"--- {self.name}: our side's log\n{self.ours.log()[-6000:]}", flush=True)
            print(f"--- {self.name}: Chromium's log\n{self.text('chromium.log')[-3000:]}", flush=True)
        if self.ours and self.ours.process and self.ours.process.poll() is None:
            self.ours.process.kill()
        self.network.stop()
        if self.bridge:
            await self.bridge.close()
        if self.service:
            self.service.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    def text(self, name):
        try:
            with open(os.path.join(self.work, name), encoding="utf-8", errors="replace") as text:
                return text.read()
        except OSError:
            return ""

    async def connected(self):
        check(await self.ours.wait_for("status connected", 30), "our side never connected")
        moved = await wait_for_packets(self.bridge, 10)
        check(moved is not None, "the browser receives nothing")


def check_tones_at_browser(stats, when):
    heard = stats.get("heard") or {}
    print(f"browser heard ({when}): 440 Hz {heard.get('440', 0):.3f}, 1000 Hz {heard.get('1000', 0):.3f}", flush=True)
    check(heard.get("440", 0) > 0.5, f"the browser does not hear our 440 Hz tone ({when}): {heard}")
    check(heard.get("1000", 0) < 0.05, f"the browser hears its own tone ({when}): {heard}")


async def our_side_calls():
    async with Case("ours-call") as case:
        case.bridge.start_message = {"op": "start", "role": "callee", "tone": 1000}
        case.ours.start(["--call", "db-2", "--call-id", "c-1-1"], 48)
        await asyncio.wait_for(case.bridge.accepted.wait(), 30)
        await case.connected()

        # A steady stretch: tone and concealment as the browser measures them.
        await asyncio.sleep(2)
        _, before = await received(case.bridge)
        await asyncio.sleep(8)
        _, after = await received(case.bridge)
        concealed = after["inbound"]["concealedSamples"] - before["inbound"]["concealedSamples"]
        total = after["inbound"]["totalSamplesReceived"] - before["inbound"]["totalSamplesReceived"]
        share = concealed / total if total else 1.0
        print(f"concealed samples at the browser: {concealed} of {total} ({100 * share:.2f} %)", flush=True)
        check(share < 0.01, f"the browser conceals {100 * share:.2f} % of our audio")
        check_tones_at_browser(after, "before the cut")
        check(after.get("remote_msid", "").strip() == "moravine audio", f"our stream id: {after.get('remote_msid')}")
        ufrag_before = after.get("remote_ufrag")

        # A 20 s cut of the media path: our side restarts ICE with new
        # credentials, and media flows again soon after the link returns.
        case.network.link(False)
        await asyncio.sleep(20)
        case.network.link(True)
        back_after = await wait_for_packets(case.bridge, 15)
        check(back_after is not None, "no media at the browser within 15 s of the link's return")
        print(f"media at the browser again {back_after:.1f} s after the link came back", flush=True)
        check(back_after < 5, f"media came back only after {back_after:.1f} s")
        await asyncio.sleep(3)
        _, restarted = await received(case.bridge)
        check(restarted.get("remote_ufrag") != ufrag_before, "our restart offers kept the old ICE credentials")
        check_tones_at_browser(restarted, "after the cut")

        check(await case.ours.finish(60) == 0, "our side did not end cleanly")
        log = case.ours.log()
        for line in log.splitlines():
            if re.search(r": (ice_restart|ice_restart_error|recovered|gave_up) ", line):
                print(f"ours: {line.split(': ', 1)[-1]}", flush=True)
        check(": ice_restart {" in log, "our side made no ICE restart")
        check(": recovered {" in log, "our side did not report the recovery")
        check(": gave_up" not in log, "our side gave up")
        check(case.ours.tone(1000) > 0.5 and case.ours.tone(440) < 0.05,
              f"our side hears 1000 Hz {case.ours.tone(1000)}, 440 Hz {case.ours.tone(440)}")


async def browser_calls():
    async with Case("browser-call") as case:
        case.ours.start(["--answer", "--call-id", "c-2-1"], 22)
        # Alice must be online before the browser's user calls her.
        await asyncio.sleep(3)
        case.bridge.call_id = "c-2-1"
        case.bridge.start_message = {"op": "start", "role": "caller", "tone": 1000}
        await case.bridge.person.live.send("CallInvite", to="db-1", call_id="c-2-1")
        await asyncio.wait_for(case.bridge.accepted.wait(), 30)
        await case.connected()
        await asyncio.sleep(4)
        _, before = await received(case.bridge)
        check_tones_at_browser(before, "before the restart")

        # The browser restarts ICE: our answer carries new credentials, and
        # media keeps flowing.
        await case.bridge.tell({"op": "restart"})
        await asyncio.sleep(4)
        count_then, after = await received(case.bridge)
        check(after.get("remote_ufrag") != before.get("remote_ufrag"), "our answer to the restart kept the old credentials")
        check(after.get("local_ufrag") != before.get("local_ufrag"), "the browser did not restart")
        moved = await wait_for_packets(case.bridge, 3)
        check(moved is not None, "no media at the browser after its restart")
        check_tones_at_browser(after, "after the restart")

        check(await case.ours.finish(60) == 0, "our side did not end cleanly")
        check(case.ours.tone(1000) > 0.5 and case.ours.tone(440) < 0.05,
              f"our side hears 1000 Hz {case.ours.tone(1000)}, 440 Hz {case.ours.tone(440)}")


async def run_inside():
    failures = []
    for case in (our_side_calls, browser_calls):
        if ARGUMENTS.case and case.__name__ != ARGUMENTS.case:
            continue
        started = time.monotonic()
        try:
            await case()
            print(f"PASS {case.__name__} ({time.monotonic() - started:.0f} s)", flush=True)
        except (Failure, AssertionError, asyncio.TimeoutError) as error:
            print(f"FAIL {case.__name__}: {error!r}", flush=True)
            failures.append(case.__name__)
    return 1 if failures else 0


def main():
    global ARGUMENTS
    parser = argparse.ArgumentParser()
    parser.add_argument("--call-peer")
    parser.add_argument("--source-dir")
    parser.add_argument("--case", help="run only this case (our_side_calls or browser_calls)")
    parser.add_argument("--forward", nargs=2, metavar=("PORT", "SOCKET"))
    ARGUMENTS = parser.parse_args()
    if ARGUMENTS.forward:
        asyncio.run(forward(int(ARGUMENTS.forward[0]), ARGUMENTS.forward[1]))
        return 0
    try:
        if os.environ.get(MARK) != "1":
            return run_outside(ARGUMENTS)
        return asyncio.run(run_inside())
    except Failure as error:
        print(f"FAIL: {error}", flush=True)
        return 1


if __name__ == "__main__":
    sys.exit(main())
