#!/usr/bin/python3
"""Runs the loopback test service.

    /usr/bin/python3 tests/service/server.py --port 8080 --seed demo

It listens on 127.0.0.1 only, on two ports that share one state: the main
origin and an "alt" origin that stands for a second server (accounts kept
there are moved to it by a 409 on sign-in). With --ready-file it writes, once
both listeners are up, lines of the form key=value (base_url, alt_base_url,
ca_file, pid) to that file; the file appears whole, so its existence means the
service is ready.
"""

import argparse
import asyncio
import logging
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from loopback import emoji  # noqa: E402
from loopback.app import Service, serve_forever  # noqa: E402
from loopback.seed import SEEDS  # noqa: E402
from loopback.tls import MODES  # noqa: E402


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="Loopback stand-in for the chat service.")
    parser.add_argument("--port", type=int, default=0, help="main port (0: any free port)")
    parser.add_argument("--alt-port", type=int, default=0, help="port of the second origin (0: any free port)")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (a call test's private network)")
    parser.add_argument("--seed", choices=SEEDS, default="demo", help="the data to start with")
    parser.add_argument("--tls", metavar="DIR", help="serve HTTPS and WSS with a test CA made in DIR")
    parser.add_argument("--tls-mode", choices=MODES, default="valid", help="which certificate to serve")
    parser.add_argument("--ready-file", help="write the origins here once listening")
    parser.add_argument("--no-control", action="store_true", help="leave out the /__control API")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    parser.add_argument("--emoji-cache", metavar="DIR", help="keep drawn emoji pictures in DIR for later runs")
    return parser.parse_args(argv)


def write_ready_file(path, origins, ca_file):
    lines = [f"base_url={origins['main']}", f"alt_base_url={origins['alt']}", f"pid={os.getpid()}"]
    if ca_file:
        lines.append(f"ca_file={ca_file}")
    temporary = f"{path}.tmp"
    with open(temporary, "w") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(temporary, path)


def main(argv=None):
    arguments = parse_arguments(argv if argv is not None else sys.argv[1:])
    logging.basicConfig(
        level=logging.INFO,
        format="%(asctime)s %(name)s %(levelname)s %(message)s",
        stream=sys.stderr,
    )
    logging.getLogger("loopback.access").setLevel(logging.INFO if arguments.verbose else logging.WARNING)
    service = Service(
        seed=arguments.seed,
        port=arguments.port,
        alt_port=arguments.alt_port,
        tls_dir=arguments.tls,
        tls_mode=arguments.tls_mode,
        with_control=not arguments.no_control,
        host=arguments.host,
    )

    def on_ready(origins, ca_file):
        print(f"loopback service ready at {origins['main']} (alt {origins['alt']})", flush=True)
        if ca_file:
            print(f"test CA: {ca_file}", flush=True)
        if arguments.ready_file:
            write_ready_file(arguments.ready_file, origins, ca_file)

    emoji.keep_pictures_in(arguments.emoji_cache)
    try:
        asyncio.run(serve_forever(service, on_ready))
    except OSError as error:
        print(f"loopback service could not start: {error}", file=sys.stderr)
        return 1
    finally:
        emoji.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
