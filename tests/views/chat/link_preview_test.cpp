// The link preview card: which link a message previews, the card's
// measures with and without a picture, site and description, the https-only
// picture, and that a click opens the message's own link.

#include "views/chat/link_preview.h"

#include "ui/testing/recorder.h"
#include "views/uploaded_texture.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

app::TimelineMessage linking(std::string text)
{
    app::TimelineMessage m;
    // card() looks the card up by this id, so the two must stay the same.
    m.id = "m7";
    m.sender_id = "db-2";
    m.text = std::move(text);
    return m;
}

void show_card(ViewFixture& f, app::TimelineMessage const& message, float width)
{
    // Captured by value: the callback runs in later frames, when the message passed in, often a
    // temporary, is gone.
    f.show([message, width](app::App& app, ui::Ui& ui) {
        // The column is 4000 high, so the card's height comes from its content and not from the
        // space available.
        ui::Ui column = ui.child(ui::Rect::from_min_size({ 20, 20 }, { width, 4000 }), ui::Layout::top_down());
        static std::vector<std::string> const names { "bob" };
        chat::link_preview_card(app, column, message, names, "alice", width);
    });
}

std::optional<ui::Rect> card(ViewFixture& f)
{
    // Empty when no card was drawn, which the tests use to check that there is none.
    return f.screen().rect_of_test_id(chat::link_card_test_id("m7"));
}

float text_height(ViewFixture& f, std::string_view text, float size, std::uint16_t weight, float wrap)
{
    // Measures with the fixture's own fonts, so the expected heights below need no fixed row
    // heights.
    auto job = ui::LayoutJob::simple(text, ui::TextFormat::simple(size, weight, ui::Color::white()), wrap);
    return f.ctx().layout(job)->size().y;
}

TEST(LinkPreview, TheFirstWebLinkOutsideTheService)
{
    std::vector<std::string> names;
    struct Case {
        char const* text;
        char const* base;
        std::optional<std::string> link;
    };
    // Only http and https links count, and the first one wins. Slashes at the end of the base make
    // no difference.
    Case const cases[] = {
        { "see https://one.example/a and https://two.example/b", "https://chat.example", "https://one.example/a" },
        { "http://plain.example/x", "https://chat.example", "http://plain.example/x" },
        { "https://chat.example/rooms/3", "https://chat.example", std::nullopt },
        { "https://chat.example/rooms/3", "https://chat.example///", std::nullopt },
        { "www.example.org without a scheme", "https://chat.example", std::nullopt },
        { "ftp://files.example/x", "https://chat.example", std::nullopt },
        { "no link here", "https://chat.example", std::nullopt },
        // The rule is a plain prefix: a longer host that starts alike gets no card either.
        { "https://chat.example.evil/x", "https://chat.example/", std::nullopt },
        { "https://any.example/", "", "https://any.example/" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(chat::preview_link(c.text, names, "alice", c.base), c.link) << c.text << " | " << c.base;
}

TEST(LinkPreview, CardAndPictureMeasures)
{
    // The card takes the column's width up to 380.
    EXPECT_EQ(chat::link_card_width(500), 380);
    EXPECT_EQ(chat::link_card_width(200), 200);
    // Both heights fit 0.525 of the width with the fraction dropped: 380 gives 199.5 and so 199,
    // 200 gives 105.
    EXPECT_EQ(chat::link_card_picture_height(380), 199);
    EXPECT_EQ(chat::link_card_picture_height(200), 105);

    // A square picture over a 380 × 199 area loses its top and bottom equally.
    auto uv = chat::cover_uv({ 380, 199 }, { 100, 100 });
    EXPECT_FLOAT_EQ(uv.left(), 0);
    EXPECT_FLOAT_EQ(uv.right(), 1);
    // Scaled to 380 wide, the square is 380 high and only 199 of it shows, about 0.524. The
    // remaining 0.476 is split, so 0.238 is cut at each end.
    EXPECT_NEAR(uv.top(), (1 - 199.0 / 380) / 2, 1e-6);
    EXPECT_NEAR(uv.bottom(), 1 - (1 - 199.0 / 380) / 2, 1e-6);
    // A wide one loses its sides.
    uv = chat::cover_uv({ 380, 199 }, { 1000, 100 });
    EXPECT_FLOAT_EQ(uv.top(), 0);
    // Scaled to 199 high, the picture is 1990 wide, of which 380 show: about 0.191 of its width.
    EXPECT_NEAR(uv.width(), (380.0 / 199) / 10, 1e-6);
    // A broken picture size shows the whole texture.
    uv = chat::cover_uv({ 380, 199 }, { 0, 0 });
    // A size of zero cannot be divided by, so the full range from 0 to 1 is used instead.
    EXPECT_FLOAT_EQ(uv.width(), 1);
}

TEST(LinkPreview, NothingUntilThePreviewIsKnownAndAskedForOnce)
{
    ViewFixture f;
    signed_in(f.app());
    show_card(f, linking("look https://news.example/a https://news.example/b"), 500);
    f.frames(3);
    EXPECT_FALSE(card(f));
    auto asked = f.net().requests<net::rest::LoadLinkPreview>();
    // Three frames drew the message but only one request went out, and the second link is not
    // asked for at all.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].url, "https://news.example/a");

    // The service found nothing: still no card, and no second request.
    f.app().link_previews["https://news.example/a"] = std::nullopt;
    // A stored nullopt means "asked, nothing found". It differs from a missing entry, which is
    // what starts a request.
    f.frames(2);
    EXPECT_FALSE(card(f));
    EXPECT_EQ(f.net().requests<net::rest::LoadLinkPreview>().size(), 1u);
}

TEST(LinkPreview, TitleAloneSiteInUpperCaseAndTwoLinesOfDescription)
{
    ViewFixture f;
    signed_in(f.app());
    show_card(f, linking("https://news.example/a"), 500);
    f.app().link_previews["https://news.example/a"] = records::LinkPreview { "https://news.example/a", "A title", {}, {}, {} };
    f.frames(2);
    auto bare = card(f);
    ASSERT_TRUE(bare);
    EXPECT_FLOAT_EQ(bare->width(), 380);
    // The text wraps at 353, the card's 380 less 27; the narrow card below has the same
    // difference, 200 to 173.
    float title = text_height(f, "A title", 14.4f, 700, 353);
    EXPECT_NEAR(bare->height(), title + 10 + 10 + 1, 0.01);

    std::string description = "One line of text that goes on. Another line of text that goes on. A third line of "
                              "text that goes on. A fourth line of text that goes on. A fifth line that ends.";
    f.app().link_previews["https://news.example/a"]
        = records::LinkPreview { "https://elsewhere.example/", "A title", description, "Stra\xC3\x9F" "e News", {} };
    f.frame();
    // The sharp s becomes two letters in upper case, so changing the case letter by letter would
    // not give this text.
    EXPECT_TRUE(f.shows("STRASSE NEWS"));
    auto full = card(f);
    ASSERT_TRUE(full);
    float site = text_height(f, "STRASSE NEWS", 11.2f, 700, 353);
    auto two_rows = ui::LayoutJob::simple(description, ui::TextFormat::simple(12.8f, 400, ui::Color::white()), 353);
    two_rows.max_rows = 2;
    float described = f.ctx().layout(two_rows)->size().y;
    // Makes sure the description really needs more than two rows; otherwise the height check below
    // would pass without any limit.
    EXPECT_LT(described, text_height(f, description, 12.8f, 400, 353));
    // Site, title and description are stacked with 3 between neighbours. A card with a title alone
    // has neither of these gaps.
    EXPECT_NEAR(full->height(), site + 3 + title + 3 + described + 20 + 1, 0.01);

    // The click opens the message's own link, not the preview's url.
    ASSERT_TRUE(f.click_id(chat::link_card_test_id("m7")));
    // The preview's own url is a different one here, so the check can tell which of the two was
    // opened.
    EXPECT_EQ(f.desktop().opened_urls, (std::vector<std::string> { "https://news.example/a" }));
}

TEST(LinkPreview, OnlyHttpsPicturesAreFetchedAndTheCardGrowsWhenOneIsDecoded)
{
    struct Case {
        std::optional<std::string> image;
        bool fetched;
    };
    Case const cases[] = {
        { "https://img.example/p.png", true },
        { "http://img.example/p.png", false },
        { "/link-preview/image/5", false },
        { "", false },
        { std::nullopt, false },
    };
    for (auto const& c : cases) {
        // A new fixture for each case, so that requests and stored pictures do not carry over.
        ViewFixture f;
        signed_in(f.app());
        show_card(f, linking("https://news.example/a"), 500);
        f.app().link_previews["https://news.example/a"]
            = records::LinkPreview { "https://news.example/a", "Title", {}, {}, c.image };
        f.frames(3);
        auto fetches = f.net().requests<net::rest::FetchPicture>();
        EXPECT_EQ(fetches.size(), c.fetched ? 1u : 0u) << c.image.value_or("none");
        // Without a fetch there is no picture to decode, and the height checks do not apply.
        if (!c.fetched)
            continue;
        float before = card(f)->height();
        // Not drawable yet: no picture area.
        f.app().pictures[*c.image] = uploaded(1200, 630, std::nullopt);
        f.frame();
        // An entry for the picture exists, but without a texture the card keeps its height.
        EXPECT_FLOAT_EQ(card(f)->height(), before);
        f.app().pictures[*c.image] = uploaded(1200, 630, 91);
        f.frame();
        // The card is 380 wide, so its picture area adds 199, whatever the picture's own pixel
        // size.
        EXPECT_FLOAT_EQ(card(f)->height(), before + 199);
    }
}

TEST(LinkPreview, NarrowColumnAndAHugeTitleWrapWithoutLimit)
{
    ViewFixture f;
    signed_in(f.app());
    show_card(f, linking("https://news.example/a"), 200);
    std::string title;
    for (int i = 0; i < 60; ++i)
        title += "word ";
    f.app().link_previews["https://news.example/a"] = records::LinkPreview { "https://news.example/a", title, {}, {}, {} };
    f.frames(2);
    auto r = card(f);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->width(), 200);
    // The title is measured without a row limit, unlike the description, so all its rows must
    // count.
    EXPECT_NEAR(r->height(), text_height(f, title, 14.4f, 700, 173) + 21, 0.01);
    // Guards the check above: a title that stayed on one row would meet it too, but not reach 150.
    EXPECT_GT(r->height(), 150);
}

}
}
