"""The emoji catalogue and its pictures.

The catalogue is the Unicode emoji test file (Debian's unicode-data): every
fully-qualified emoji with its name and group, without the skin-tone variants
and the bare components. The pictures are drawn from the installed colour
emoji font with Pillow, each on its first request, and kept for the life of
the process and, when the service is given a folder for them, on disk for
the next runs. Without the test file the catalogue is a small built-in list;
without Pillow or the font every picture is a square of one colour, so the
service still answers everywhere.

Drawing is slow (tens of milliseconds a picture) and the picker asks for a
screenful at once, so it happens in worker processes: a drawing thread in the
service's own process would hold the interpreter lock against the event loop
and hold up every live session's messages.
"""

import asyncio
import concurrent.futures
import hashlib
import io
import multiprocessing
import os
import re
import sys
import tempfile

from .media import colour_of, webp_solid

TEST_FILE = "/usr/share/unicode/emoji/emoji-test.txt"
FONT_FILE = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
# The one size at which the colour font has its bitmaps.
FONT_SIZE = 109
PICTURE_SIZE = 64

SKIN_TONES = range(0x1F3FB, 0x1F400)
LEFT_OUT_GROUPS = {"Component"}

# Search words the test file has no place for, for some of the most used.
EXTRA_WORDS = {
    "😀": ["smile", "happy"],
    "😂": ["laugh", "lol"],
    "😊": ["blush"],
    "🤔": ["hmm"],
    "😍": ["love"],
    "😢": ["sad", "tear"],
    "👍": ["yes", "ok", "+1"],
    "👎": ["no", "-1"],
    "👏": ["applause"],
    "👋": ["hello", "bye"],
    "🙏": ["please", "thanks"],
    "🤦\u200d♂️": ["doh"],
    "🎉": ["celebrate", "hooray"],
    "💡": ["idea"],
    "🚀": ["launch", "ship"],
    "❤️": ["love"],
    "✅": ["done", "yes"],
    "❌": ["no", "wrong"],
}

# key, character, name, group: the catalogue when the test file is missing.
FALLBACK_GROUPS = ["Smileys & Emotion", "People & Body", "Animals & Nature", "Food & Drink", "Activities", "Objects", "Symbols"]
FALLBACK = [
    ("😀", "grinning face", 0),
    ("😂", "face with tears of joy", 0),
    ("😊", "smiling face with smiling eyes", 0),
    ("😉", "winking face", 0),
    ("🤔", "thinking face", 0),
    ("😍", "smiling face with heart-eyes", 0),
    ("😢", "crying face", 0),
    ("👍", "thumbs up", 1),
    ("👎", "thumbs down", 1),
    ("👏", "clapping hands", 1),
    ("👋", "waving hand", 1),
    ("🙏", "folded hands", 1),
    ("🤦\u200d♂️", "man facepalming", 1),
    ("🐶", "dog face", 2),
    ("🐱", "cat face", 2),
    ("🌳", "deciduous tree", 2),
    ("🍕", "pizza", 3),
    ("☕", "hot beverage", 3),
    ("🎂", "birthday cake", 3),
    ("⚽", "soccer ball", 4),
    ("🎉", "party popper", 4),
    ("💡", "light bulb", 5),
    ("🚀", "rocket", 5),
    ("❤️", "red heart", 6),
    ("✅", "check mark button", 6),
    ("❌", "cross mark", 6),
    ("1️⃣", "keycap: 1", 6),
]

_ENTRY = re.compile(r"^([0-9A-Fa-f ]+);\s*([a-z-]+)\s*#\s*\S+\s+E\d+\.\d+\s+(.+)$")


def emoji_code(character):
    """The picture code of an emoji: its code points in lower-case hex joined by
    "-", without the variation selector U+FE0F."""
    return "-".join(f"{ord(c):x}" for c in character if ord(c) != 0xFE0F)


def key_of(name):
    return re.sub(r"[^0-9a-z]+", "_", name.lower()).strip("_")


def read_test_file(lines):
    """Groups and entries (dicts with k, c, n, w, g) from the lines of the
    emoji test file. A subgroup's words ("face-smiling") become search words
    of its emoji; keys are made unique by numbering repeats."""
    groups, entries, keys = [], [], set()
    group, subgroup_words = None, []
    for line in lines:
        line = line.rstrip("\n")
        if line.startswith("# group:"):
            name = line.split(":", 1)[1].strip()
            group = None if not name or name in LEFT_OUT_GROUPS else name
            subgroup_words = []
            if group is not None and group not in groups:
                groups.append(group)
            continue
        if line.startswith("# subgroup:"):
            subgroup_words = [w for w in line.split(":", 1)[1].strip().split("-") if w]
            continue
        match = _ENTRY.match(line)
        if group is None or match is None or match.group(2) != "fully-qualified":
            continue
        points = [int(p, 16) for p in match.group(1).split()]
        if any(p in SKIN_TONES for p in points):
            continue
        character = "".join(chr(p) for p in points)
        name = match.group(3).strip().lower()
        key = key_of(name) or emoji_code(character)
        base, n = key, 1
        while key in keys:
            n += 1
            key = f"{base}_{n}"
        keys.add(key)
        words = list(dict.fromkeys(EXTRA_WORDS.get(character, []) + [w for w in subgroup_words if w not in name.split()]))
        entries.append({"k": key, "c": character, "n": name, "w": words, "g": groups.index(group)})
    return groups, entries


def _fallback():
    entries = [{"k": key_of(n), "c": c, "n": n, "w": EXTRA_WORDS.get(c, []), "g": g} for c, n, g in FALLBACK]
    return list(FALLBACK_GROUPS), entries


def _load():
    try:
        with open(TEST_FILE, encoding="utf-8") as source:
            groups, entries = read_test_file(source)
    except OSError:
        groups, entries = [], []
    if not entries:
        print(f"emoji: {TEST_FILE} not readable; serving a small catalogue", file=sys.stderr)
        return _fallback()
    return groups, entries


GROUPS, ENTRIES = _load()
# Picture code -> the emoji's text as the font needs it (with U+FE0F).
CHARACTERS = {emoji_code(e["c"]): e["c"] for e in ENTRIES}


# Drawing processes: two keep a picker's screenful coming without taking
# the machine.
WORKERS = 2
# Changes whenever the drawing does, so that pictures kept on disk by an
# older drawing are not served.
DRAWING_VERSION = 1

_font = None
_font_tried = False


def _load_font():
    """The colour font, loaded once per drawing process; None without Pillow
    or the font."""
    global _font, _font_tried
    if _font_tried:
        return _font
    _font_tried = True
    try:
        from PIL import ImageFont

        layout = ImageFont.Layout.RAQM if hasattr(ImageFont, "Layout") else None
        _font = ImageFont.truetype(FONT_FILE, FONT_SIZE, layout_engine=layout)
    except (ImportError, OSError, ValueError) as error:
        print(f"emoji: no colour emoji font ({error}); serving squares", file=sys.stderr)
        _font = None
    return _font


def draw(code):
    """The picture of a code in the catalogue and whether it was drawn from the
    font (False: a square of one colour). Runs in a drawing process."""
    font = _load_font()
    if font is not None:
        try:
            return _drawn(font, CHARACTERS[code]), True
        except (OSError, ValueError) as error:
            print(f"emoji: could not draw {code} ({error})", file=sys.stderr)
    return square(code), False


def square(code):
    r, g, b = colour_of(code)
    return webp_solid(PICTURE_SIZE, PICTURE_SIZE, (r, g, b, 255))


def _drawing_stamp():
    """Names the font and the drawing, for the folder of kept pictures."""
    try:
        info = os.stat(FONT_FILE)
        font = f"{info.st_size}-{info.st_mtime_ns}"
    except OSError:
        font = "none"
    key = f"{DRAWING_VERSION}|{FONT_SIZE}|{PICTURE_SIZE}|{font}"
    return hashlib.sha256(key.encode()).hexdigest()[:16]


class _Painter:
    """Hands out pictures from memory, from the folder of kept pictures, or
    drawn by the drawing processes. Requests for a picture that is being
    drawn wait for that one drawing."""

    def __init__(self):
        self._pictures = {}
        self._drawing = {}
        self._folder = None
        self._pool = None
        self._pool_failed = False

    def keep_in(self, folder):
        """Keeps drawn pictures in `folder` (made when missing), shared by
        every service that is given it."""
        self._folder = os.path.join(folder, _drawing_stamp()) if folder else None

    async def picture(self, code):
        known = self._pictures.get(code)
        if known is None:
            known = self._read_kept(code)
            if known is not None:
                self._pictures[code] = known
        if known is not None:
            return known
        drawing = self._drawing.get(code)
        if drawing is None:
            drawing = asyncio.ensure_future(self._draw_and_keep(code))
            self._drawing[code] = drawing
            drawing.add_done_callback(lambda _: self._drawing.pop(code, None))
        # One request given up (its client went away) leaves the drawing
        # to the others.
        return await asyncio.shield(drawing)

    async def _draw_and_keep(self, code):
        body, drawn = await self._draw(code)
        if drawn:
            self._keep(code, body)
        self._pictures[code] = body
        return body

    async def _draw(self, code):
        pool = self._start_pool()
        if pool is None:
            return square(code), False
        try:
            return await asyncio.get_running_loop().run_in_executor(pool, draw, code)
        except concurrent.futures.BrokenExecutor as error:
            print(f"emoji: the drawing processes ended ({error}); serving squares", file=sys.stderr)
            self._pool_failed = True
            return square(code), False

    def _start_pool(self):
        if self._pool is None and not self._pool_failed:
            try:
                # Spawned, not forked: the service's threads and sockets stay
                # out of the drawing processes.
                self._pool = concurrent.futures.ProcessPoolExecutor(
                    max_workers=WORKERS, mp_context=multiprocessing.get_context("spawn"))
            except OSError as error:
                print(f"emoji: no drawing process ({error}); serving squares", file=sys.stderr)
                self._pool_failed = True
        return None if self._pool_failed else self._pool

    def _read_kept(self, code):
        if self._folder is None:
            return None
        try:
            with open(os.path.join(self._folder, f"{code}.webp"), "rb") as source:
                return source.read() or None
        except OSError:
            return None

    def _keep(self, code, body):
        if self._folder is None:
            return
        # Written aside and moved into place: services running side by side
        # never read half a picture.
        try:
            os.makedirs(self._folder, exist_ok=True)
            with tempfile.NamedTemporaryFile(dir=self._folder, suffix=".part", delete=False) as out:
                out.write(body)
            os.replace(out.name, os.path.join(self._folder, f"{code}.webp"))
        except OSError as error:
            print(f"emoji: could not keep {code} ({error})", file=sys.stderr)

    def stop(self):
        if self._pool is not None:
            self._pool.shutdown(wait=False, cancel_futures=True)
            self._pool = None


def _drawn(font, character):
    """A PICTURE_SIZE square WebP of the emoji, drawn in the font's own em box
    so that every emoji keeps the size the font gives it; a sequence the font
    cannot join, drawn wider than that box, is fitted into it."""
    from PIL import Image, ImageDraw

    left, top, right, bottom = font.getbbox(character)
    side = max(right - left, bottom - top, 1)
    canvas = Image.new("RGBA", (side * 4, side * 3), (0, 0, 0, 0))
    ImageDraw.Draw(canvas).text((side, side), character, font=font, embedded_color=True)
    ink = canvas.getbbox()
    if ink is None:
        raise ValueError("the font draws nothing")
    centre = (side + (left + right) // 2, side + (top + bottom) // 2)
    box = _square(centre, side)
    if ink[0] < box[0] or ink[1] < box[1] or ink[2] > box[2] or ink[3] > box[3]:
        box = _square(((ink[0] + ink[2]) // 2, (ink[1] + ink[3]) // 2), max(ink[2] - ink[0], ink[3] - ink[1]))
    picture = canvas.crop(box).resize((PICTURE_SIZE, PICTURE_SIZE), Image.LANCZOS)
    out = io.BytesIO()
    picture.save(out, "WEBP", lossless=True)
    return out.getvalue()


def _square(centre, side):
    x, y = centre[0] - side // 2, centre[1] - side // 2
    return (x, y, x + side, y + side)


_painter = _Painter()


def keep_pictures_in(folder):
    _painter.keep_in(folder)


async def picture(code):
    """The WebP picture of a code in the catalogue, or None."""
    if code not in CHARACTERS:
        return None
    return await _painter.picture(code)


def stop():
    """Ends the drawing processes; queued drawings are dropped."""
    _painter.stop()
