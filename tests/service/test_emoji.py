"""The emoji catalogue read from the Unicode test file, and the pictures drawn
from the colour emoji font."""

import asyncio
import io
import os

import pytest

from loopback import emoji
from loopback.media import picture_size
from people import World

SAMPLE = """\
# group: Smileys & Emotion
# subgroup: face-smiling
1F600                                                  ; fully-qualified     # 😀 E1.0 grinning face
263A FE0F                                              ; fully-qualified     # ☺️ E0.6 smiling face
263A                                                   ; unqualified         # ☺ E0.6 smiling face
# subgroup: hand-fingers-closed
1F44D                                                  ; fully-qualified     # 👍 E0.6 thumbs up
1F44D 1F3FB                                            ; fully-qualified     # 👍🏻 E1.0 thumbs up: light skin tone
this line is not an entry ; fully-qualified
1F926 200D 2642 FE0F                                   ; fully-qualified     # 🤦‍♂️ E4.0 man facepalming
1F926 200D 2642                                        ; minimally-qualified # 🤦‍♂ E4.0 man facepalming
1F9D1 200D 1F91D 200D 1F9D1                            ; fully-qualified     # 🧑‍🤝‍🧑 E12.0 people holding hands
# group: Component
1F3FB                                                  ; component           # 🏻 E1.0 light skin tone
1F9B0                                                  ; component           # 🦰 E11.0 red hair
# group: Flags
1F1E9 1F1EA                                            ; fully-qualified     # 🇩🇪 E2.0 flag: Germany
1F3F4 200D 2620 FE0F                                   ; fully-qualified     # 🏴‍☠️ E4.0 pirate flag
1F3F4                                                  ; fully-qualified     # 🏴 E1.0 black flag
"""


def test_the_test_file_gives_names_groups_and_words():
    groups, entries = emoji.read_test_file(io.StringIO(SAMPLE))
    assert groups == ["Smileys & Emotion", "Flags"]
    table = [(e["k"], e["c"], e["n"], e["g"]) for e in entries]
    assert table == [
        ("grinning_face", "😀", "grinning face", 0),
        ("smiling_face", "☺️", "smiling face", 0),
        ("thumbs_up", "👍", "thumbs up", 0),
        ("man_facepalming", "🤦\u200d♂️", "man facepalming", 0),
        ("people_holding_hands", "🧑\u200d🤝\u200d🧑", "people holding hands", 0),
        ("flag_germany", "🇩🇪", "flag: germany", 1),
        ("pirate_flag", "🏴\u200d☠️", "pirate flag", 1),
        ("black_flag", "🏴", "black flag", 1),
    ]
    words = {e["k"]: e["w"] for e in entries}
    # The subgroup's words that the name does not already hold come after
    # the service's own search words.
    assert words["grinning_face"] == ["smile", "happy", "smiling"]
    assert words["thumbs_up"] == ["yes", "ok", "+1", "hand", "fingers", "closed"]
    assert words["flag_germany"] == []


def test_repeated_names_get_numbered_keys():
    lines = ["# group: Symbols", "# subgroup: other-symbol"]
    lines += [f"{p} ; fully-qualified # {chr(int(p, 16))} E1.0 mark" for p in ("2714", "2716", "274C")]
    _, entries = emoji.read_test_file(lines)
    assert [e["k"] for e in entries] == ["mark", "mark_2", "mark_3"]


def test_an_empty_or_foreign_file_gives_nothing():
    assert emoji.read_test_file([]) == ([], [])
    assert emoji.read_test_file(["1F600 ; fully-qualified # 😀 E1.0 grinning face"]) == ([], [])
    assert emoji.read_test_file(["\x00\xff garbage", "# group:", "1F600 ; fully-qualified # 😀 E1.0 grinning face", ";;;"]) == ([], [])


@pytest.mark.skipif(not os.path.exists(emoji.TEST_FILE), reason="no Unicode emoji test file")
async def test_the_catalogue_is_the_whole_table(svc):
    async with World(svc) as world:
        alice = await world.person("alice")
        data = (await alice.call("GET", "/emoji/data.json")).json
    assert list(data) == ["groups", "emoji"] and list(data["emoji"][0]) == ["k", "c", "n", "w", "g"]
    assert data["groups"] == ["Smileys & Emotion", "People & Body", "Animals & Nature", "Food & Drink",
                              "Travel & Places", "Activities", "Objects", "Symbols", "Flags"]
    entries = data["emoji"]
    assert len(entries) > 1500
    assert sorted({e["g"] for e in entries}) == list(range(len(data["groups"])))
    assert len({e["k"] for e in entries}) == len(entries)
    assert all(e["n"] == e["n"].lower() for e in entries)
    assert not any(0x1F3FB <= ord(c) <= 0x1F3FF for e in entries for c in e["c"])
    by_text = {e["c"]: e for e in entries}
    assert by_text["👍"]["n"] == "thumbs up" and "+1" in by_text["👍"]["w"]
    assert by_text["🍕"]["g"] == data["groups"].index("Food & Drink")


async def test_pictures_are_drawn_from_the_font(svc):
    async with World(svc) as world:
        first = await world.call("GET", "/emoji/1f44d.webp")
        again = await world.call("GET", "/emoji/1f44d.webp")
        joined = await world.call("GET", "/emoji/1f926-200d-2642.webp")
        refused = [(await world.call("GET", f"/emoji/{code}.webp")).status for code in ("2764-fe0f", "1f44d-1f3fb", "zz", "1f600-")]
    assert first.status == 200 and first.headers["Content-Type"] == "image/webp"
    assert again.body == first.body
    assert picture_size(first.body) == picture_size(joined.body) == (64, 64)
    assert refused == [404, 404, 404, 404]
    image = pytest.importorskip("PIL.Image")
    if not os.path.exists(emoji.FONT_FILE):
        pytest.skip("no colour emoji font")
    for body in (first.body, joined.body):
        picture = image.open(io.BytesIO(body)).convert("RGBA")
        # A drawn emoji: clear corners around a many-coloured middle, not a
        # square of one colour.
        assert picture.getpixel((0, 0))[3] == 0 and picture.getpixel((63, 63))[3] == 0
        assert picture.getpixel((32, 32))[3] == 255
        assert len(set(picture.getdata())) > 50


async def test_a_picture_is_drawn_once_and_kept_for_later_services(tmp_path):
    painter = emoji._Painter()
    painter.keep_in(str(tmp_path))
    draws = []
    draw = painter._draw

    async def counted(code):
        draws.append(code)
        return await draw(code)

    painter._draw = counted
    try:
        # A picker's requests for the same picture share one drawing.
        bodies = await asyncio.gather(*(painter.picture("1f44d") for _ in range(8)))
        assert await painter.picture("1f44d") == bodies[0]
    finally:
        painter.stop()
    assert draws == ["1f44d"] and len(set(bodies)) == 1
    kept = list(tmp_path.rglob("*.webp"))
    if picture_size(bodies[0]) != (64, 64) or not kept:
        pytest.skip("no colour emoji font: squares are not kept")
    assert [path.name for path in kept] == ["1f44d.webp"]

    # A later service takes it from the folder and starts no drawing.
    later = emoji._Painter()
    later.keep_in(str(tmp_path))
    assert await later.picture("1f44d") == bodies[0]
    assert later._pool is None
    # A kept file cut short to nothing is drawn again.
    kept[0].write_bytes(b"")
    again = emoji._Painter()
    again.keep_in(str(tmp_path))
    try:
        assert await again.picture("1f44d") == bodies[0]
    finally:
        again.stop()
    assert kept[0].read_bytes() == bodies[0]
