"""Starts the service once per test session, as its own process, exactly as the
C++ fixture and `make run` start it; every test begins from a fresh demo seed.

Tests written as `async def` run in their own event loop (no plugin needed).
"""

import asyncio
import inspect
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

SERVER = os.path.join(HERE, "server.py")
PYTHON = "/usr/bin/python3"
READY_TIMEOUT = 20
TEST_TIMEOUT = 60


class RunningService:
    """One service process, with its origins read from the ready file."""

    def __init__(self, *arguments, tls_mode=None):
        self.directory = tempfile.mkdtemp(prefix="loopback-")
        if tls_mode:
            arguments += ("--tls", os.path.join(self.directory, "certs"), "--tls-mode", tls_mode)
        ready = os.path.join(self.directory, "ready")
        self.log_path = os.path.join(self.directory, "service.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [PYTHON, SERVER, "--ready-file", ready, *arguments], stdout=self.log, stderr=subprocess.STDOUT
        )
        deadline = time.monotonic() + READY_TIMEOUT
        while not os.path.exists(ready):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"the service did not start:\n{self.log_text()}")
            time.sleep(0.02)
        with open(ready) as source:
            self.ready = dict(line.strip().split("=", 1) for line in source if "=" in line)
        self.base_url = self.ready["base_url"]
        self.alt_base_url = self.ready["alt_base_url"]
        self.ca_file = self.ready.get("ca_file")

    def log_text(self):
        if self.log.closed:
            return self.final_log
        self.log.flush()
        with open(self.log_path) as source:
            return source.read()

    def control(self, method, path, body=None):
        """A control call; gives (status, parsed JSON reply)."""
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base_url + path, data=data, method=method)
        request.add_header("Content-Type", "application/json")
        context = None
        if self.ca_file:
            import ssl

            context = ssl.create_default_context(cafile=self.ca_file)
        try:
            with urllib.request.urlopen(request, timeout=10, context=context) as response:
                return response.status, json.loads(response.read() or b"null")
        except urllib.error.HTTPError as error:
            return error.code, json.loads(error.read() or b"null")

    def fault(self, **rule):
        status, body = self.control("POST", "/__control/faults", rule)
        assert status == 201, body
        return body

    def settings(self, **changes):
        status, body = self.control("POST", "/__control/settings", changes)
        assert status == 200, body
        return body

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if not self.log.closed:
            self.final_log = self.log_text()
            self.log.close()
            shutil.rmtree(self.directory, ignore_errors=True)


@pytest.fixture(scope="session")
def service():
    running = RunningService("--seed", "demo")
    yield running
    running.stop()
    # Whatever the tests saw, the service itself must not have failed.
    assert "Traceback" not in running.final_log, running.final_log


@pytest.fixture
def svc(service):
    status, _ = service.control("POST", "/__control/reset", {"seed": "demo"})
    assert status == 200
    service.log_mark = len(service.log_text())
    return service


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A failing test shows what the service logged while it ran."""
    outcome = yield
    report = outcome.get_result()
    running = item.funcargs.get("svc") if hasattr(item, "funcargs") else None
    if report.failed and isinstance(running, RunningService):
        report.sections.append(("service log", running.log_text()[getattr(running, "log_mark", 0):]))


@pytest.hookimpl(tryfirst=True)
def pytest_pyfunc_call(pyfuncitem):
    function = pyfuncitem.obj
    if not inspect.iscoroutinefunction(function):
        return None
    names = pyfuncitem._fixtureinfo.argnames
    arguments = {name: pyfuncitem.funcargs[name] for name in names}
    asyncio.run(asyncio.wait_for(function(**arguments), TEST_TIMEOUT))
    return True
