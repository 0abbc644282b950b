"""The emoji catalogue and its pictures.

The catalogue is the Unicode emoji test file (Debian's unicode-data): every
fully-qualified emoji with its name and group, without the skin-tone variants
and the bare components. The pictures are drawn from the installed colour
emoji font with Pillow, each on its first request and kept for the life of
the process. Without the test file the catalogue is a small built-in list;
without Pillow or the font every picture is a square of one colour, so the
service still answers everywhere.
"""

import io
import re
import sys
import threading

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


class _Painter:
    """Draws emoji pictures from the colour font, once each."""

    def __init__(self):
        self._lock = threading.Lock()
        self._pictures = {}
        self._font = None
        self._font_tried = False

    def _load_font(self):
        if self._font_tried:
            return self._font
        self._font_tried = True
        try:
            from PIL import ImageFont

            layout = ImageFont.Layout.RAQM if hasattr(ImageFont, "Layout") else None
            self._font = ImageFont.truetype(FONT_FILE, FONT_SIZE, layout_engine=layout)
        except (ImportError, OSError, ValueError) as error:
            print(f"emoji: no colour emoji font ({error}); serving squares", file=sys.stderr)
            self._font = None
        return self._font

    def picture(self, code):
        with self._lock:
            known = self._pictures.get(code)
            if known is None:
                known = self._draw(code)
                self._pictures[code] = known
            return known

    def _draw(self, code):
        font = self._load_font()
        if font is not None:
            try:
                return _drawn(font, CHARACTERS[code])
            except (OSError, ValueError) as error:
                print(f"emoji: could not draw {code} ({error})", file=sys.stderr)
        r, g, b = colour_of(code)
        return webp_solid(PICTURE_SIZE, PICTURE_SIZE, (r, g, b, 255))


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


def picture(code):
    """The WebP picture of a code in the catalogue, or None."""
    if code not in CHARACTERS:
        return None
    return _painter.picture(code)
