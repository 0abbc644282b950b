/*
 * Checks the emoji search on its own and then the picker that shows its results. The search ranks
 * each catalogue entry against a query and lists the matches by rank; the picker draws recent
 * emoji and groups, or the hits while a search is set. The picker tests put a made-up catalogue
 * into the app, run frames and look at texts, positions and cells. The catalogue is read afresh in
 * each frame, so it can be set or replaced after the fixture is built.
 */
#include "views/chat/emoji_picker.h"

#include "views/chat/emoji_search.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>

namespace {

using views_test::ViewFixture;

// Initialisers run in the order written, so .k copies `n` before .n moves from it.
records::EmojiEntry entry(std::string c, std::string n, std::vector<std::string> w, std::uint64_t g = 0)
{
    return records::EmojiEntry { .k = n, .c = std::move(c), .n = std::move(n), .w = std::move(w), .g = g };
}

TEST(EmojiSearchRank, NamePrefixAndWordBeforeNameContainsBeforeKeywords)
{
    // A lower rank is better: 0 for a prefix or whole word of the name, 1 for a match elsewhere in
    // the name, 2 for the start of a keyword, 3 for its inside. No match gives nullopt, which is
    // not the same as rank 0.
    struct Case {
        char const* query;
        records::EmojiEntry entry;
        std::optional<int> rank;
    };
    // "g f" matches across the space between "smiling" and "face", so it is found within the name
    // and ranks 1.
    std::vector<Case> cases {
        { "smil", entry("a", "smiling face", {}), 0 },
        { "face", entry("a", "smiling face", {}), 0 },
        // A word must be whole: "fac" is neither a prefix nor a word.
        { "fac", entry("a", "smiling face", {}), 1 },
        { "ling", entry("a", "smiling face", {}), 1 },
        { "hap", entry("a", "grinning", { "happy", "joy" }), 2 },
        { "ppy", entry("a", "grinning", { "happy", "joy" }), 3 },
        { "cat", entry("a", "grinning", { "happy" }), std::nullopt },
        // The query matches as a whole, spaces included.
        { "smiling face", entry("a", "smiling face", {}), 0 },
        { "g f", entry("a", "smiling face", {}), 1 },
        // An empty keyword list and an empty query.
        { "", entry("a", "anything", {}), 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(chat::emoji_search_rank(c.query, c.entry), c.rank);
    }
}

TEST(EmojiSearchHits, RankOrderKeepsTheCatalogueOrderAmongEqualsAndStopsAt120)
{
    // The entries stand in an order that differs from their rank order, so a list returned
    // unsorted would fail.
    records::EmojiData data;
    data.groups = { "Smileys" };
    data.emoji = {
        entry("kw-sub", "x", { "bigcat" }),
        entry("contains", "wildcat", {}),
        entry("kw-prefix", "y", { "catnip" }),
        entry("prefix-1", "cat face", {}),
        entry("word", "black cat", {}),
        entry("none", "dog", {}),
        entry("prefix-2", "cats", {}),
    };
    auto hits = chat::emoji_search_hits("cat", data);
    // The first three all have rank 0 and keep their catalogue order, whether they match by prefix
    // or by word. Then come ranks 1, 2 and 3, and "none" is left out.
    std::vector<std::string_view> expected { "prefix-1", "word", "prefix-2", "contains", "kw-prefix", "kw-sub" };
    EXPECT_EQ(hits, expected);

    // The query as the field holds it: case and outer spaces do not count.
    EXPECT_EQ(chat::emoji_query("  Cat \t"), "cat");
    EXPECT_EQ(chat::emoji_search_hits(chat::emoji_query(" CAT "), data), expected);

    records::EmojiData many;
    many.groups = { "G" };
    for (int i = 0; i < 300; ++i)
        many.emoji.push_back(entry(fmt::format("k{}", i), "zzz", { "star" }));
    for (int i = 0; i < 5; ++i)
        many.emoji.push_back(entry(fmt::format("n{}", i), "star", {}));
    auto capped = chat::emoji_search_hits("star", many);
    ASSERT_EQ(capped.size(), chat::max_emoji_hits);
    // The five name hits come first though they stand last in the catalogue.
    EXPECT_EQ(capped[0], "n0");
    EXPECT_EQ(capped[4], "n4");
    EXPECT_EQ(capped[5], "k0");
    // The cap is 120: 5 name hits leave 115 places for keyword hits, k0 to k114. Ranking must
    // therefore come before the cut, or the late name hits would be lost.
    EXPECT_EQ(capped.back(), "k114");
}

// A catalogue of `groups` groups with `per_group` entries each; entry texts
// are "g{group}-{index}".
std::shared_ptr<records::EmojiData> catalogue(std::size_t groups, std::size_t per_group)
{
    // With `per_group` 0 the groups exist without entries, which lets a test add its own.
    auto data = std::make_shared<records::EmojiData>();
    for (std::size_t g = 0; g < groups; ++g) {
        data->groups.push_back(fmt::format("Group {}", g));
        for (std::size_t i = 0; i < per_group; ++i)
            data->emoji.push_back(entry(fmt::format("g{}-{}", g, i), fmt::format("name {} {}", g, i), {}, g));
    }
    return data;
}

struct PickerFixture : ::testing::Test {
    PickerFixture()
    {
        views_test::signed_in(f.app());
        f.show([this](app::App& app, ui::Ui& ui) {
            // Eight cells of 38 px fill the width of 304 exactly. While no catalogue is set the
            // pointer passed is null, and the picker falls back to the built-in emoji.
            auto shown = chat::emoji_picker(304, 360, chat::Layout::Wide, app.emoji_data.get(), app, { 8, 38 }, ui);
            if (shown)
                picked.push_back(*shown);
        });
    }

    // The cells this frame laid out (they alone sense the pointer).
    std::size_t cells() const
    {
        std::size_t n = 0;
        // Cells are told apart by their size alone, so a different cell size in the fixture must
        // be changed here as well.
        for (auto const& w : f.ctx().widgets())
            n += w.rect.width() == 38 && w.rect.height() == 38;
        return n;
    }

    mutable ViewFixture f;
    std::vector<std::string> picked;
};

TEST_F(PickerFixture, WithoutTheCatalogueOnlyTheBuiltInEmojiShowAndPickingWorks)
{
    f.frames(3);
    EXPECT_EQ(cells(), chat::builtin_emoji.size());
    EXPECT_FALSE(f.screen().widget_of_test_id("emoji-search"));
    EXPECT_FALSE(f.shows("Recently used"));
    ASSERT_TRUE(f.click("\U0001F44D"));
    EXPECT_EQ(picked, std::vector<std::string> { "\U0001F44D" });
    // Picking leaves the search alone.
    f.app().account.emoji_search = "kept";
    ASSERT_TRUE(f.click("\u2764\uFE0F"));
    EXPECT_EQ(picked.back(), "\u2764\uFE0F");
    // The search text stays as it was after a pick.
    EXPECT_EQ(f.app().account.emoji_search, "kept");
}

TEST_F(PickerFixture, RecentlyUsedComesFirstMostRecentFirstAndGoesWhenEmpty)
{
    f.app().emoji_data = catalogue(2, 4);
    f.app().remember_emoji("g0-1");
    // Remembered last, so it must stand to the left of g0-1.
    f.app().remember_emoji("g1-3");
    f.frames(3);
    ASSERT_TRUE(f.shows("Recently used"));
    // Recent emoji show again in their sections: the topmost is the recent one.
    auto topmost = [&](std::string_view text) -> std::optional<ui::Rect> {
        std::optional<ui::Rect> best;
        // Takes the smallest y among equal texts, so the result does not depend on the order in
        // which texts were drawn.
        for (auto const& t : f.screen().texts())
            if (t.text == text && (!best || t.pos.y < best->top()))
                best = ui::Rect::from_min_size(t.pos, t.size);
        return best;
    };
    auto caption = f.screen().rect_of("Recently used");
    auto first = topmost("g1-3");
    auto second = topmost("g0-1");
    ASSERT_TRUE(caption && first && second);
    EXPECT_GT(first->top(), caption->top());
    EXPECT_LT(first->left(), second->left());
    EXPECT_LT(first->top(), f.screen().rect_of("Group 0")->top());

    f.app().config.recent_emoji.clear();
    f.frames(2);
    EXPECT_FALSE(f.shows("Recently used"));
    // With the recent row gone, g1-2 can only come from its own section.
    ASSERT_TRUE(f.click("g1-2"));
    EXPECT_EQ(picked, std::vector<std::string> { "g1-2" });
}

TEST_F(PickerFixture, SearchShowsRankedHitsAndSaysWhenThereAreNone)
{
    auto data = catalogue(1, 0);
    // The keyword match stands first in the catalogue, so the name match can only lead because of
    // its rank.
    data->emoji = { entry("e-kw", "zebra", { "happy" }), entry("e-name", "happy face", {}) };
    f.app().emoji_data = data;
    f.frames(2);
    // The wide picker takes the focus for its search at once.
    EXPECT_TRUE(f.has_focus("emoji-search"));
    f.type("HAP");
    f.frames(2);
    EXPECT_FALSE(f.shows("Group 0"));
    auto name_hit = f.screen().rect_of("e-name");
    auto keyword_hit = f.screen().rect_of("e-kw");
    ASSERT_TRUE(name_hit && keyword_hit);
    // Both hits share one row, so comparing left edges is enough to show the order.
    EXPECT_LT(name_hit->left(), keyword_hit->left());

    // Added to what is there: the search now holds "HAPpyx", which matches neither entry.
    f.type("pyx");
    f.frames(2);
    EXPECT_TRUE(f.shows("No emoji found"));
    EXPECT_EQ(cells(), 0u);
}

TEST_F(PickerFixture, NineTabsAtMostAndATabBringsItsSectionToTheTop)
{
    // Twelve groups are more than the nine tabs allowed, so the last tab is number 8.
    f.app().emoji_data = catalogue(12, 40);
    f.frames(3);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(f.screen().widget_of_test_id(fmt::format("emoji-tab-{}", i))) << i;
    EXPECT_FALSE(f.screen().widget_of_test_id("emoji-tab-9"));
    auto top = f.screen().rect_of("Group 0");
    ASSERT_TRUE(top);

    ASSERT_TRUE(f.click_id("emoji-tab-5"));
    f.frames(3);
    // The request to scroll is dropped once carried out; if it stayed, the list would be pulled
    // back to the section in later frames.
    EXPECT_FALSE(f.app().account.emoji_scroll_to);
    auto section = f.screen().rect_of("Group 5");
    ASSERT_TRUE(section);
    // Group 0 stood at the top before the click, so its old position is where Group 5 must now be.
    EXPECT_NEAR(section->top(), top->top(), 1.0f);
    EXPECT_FALSE(f.shows("Group 0"));
}

TEST_F(PickerFixture, OnlyTheCellsInViewAreLaidOut)
{
    // 9 × 250 gives 2250 emoji, of which at most 8 × 9 = 72 may be laid out.
    f.app().emoji_data = catalogue(9, 250);
    f.frames(3);
    std::size_t browsing = cells();
    // 360 px less the search and tabs leave about seven rows of eight.
    EXPECT_GT(browsing, 0u);
    EXPECT_LE(browsing, 8u * 9);
    f.app().account.emoji_search = "name";
    f.frames(3);
    // Every entry matches "name", so the hits reach their cap of 120. Staying within 72 shows that
    // hits are limited to the view as well.
    EXPECT_LE(cells(), 8u * 9);
}

}
