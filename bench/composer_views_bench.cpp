// The frame cost of the emoji picker and the composer as the root view
// draws them over a headless App. The picker lays out only the cells in
// view, so a catalogue of 3,600 emoji costs about what one of 40 does, and
// a search stays as cheap once its hits are worked out. The composer is
// measured with an empty draft and with a 10,000-character one.

#include "app/app.h"
#include "app/testing/fakes.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/testing/harness.h"
#include "views/root/root.h"

#include "ratio_report.h"

#include "root_view.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

std::shared_ptr<records::EmojiData> catalogue(std::size_t count)
{
    // A fixed set of eight, whatever the count, so a larger catalogue brings more cells but no
    // more distinct glyphs to bake.
    static std::array<char const*, 8> const faces { "\U0001F600", "\U0001F602", "\U0001F60D", "\U0001F914",
        "\U0001F44D", "\U0001F389", "\u2764\uFE0F", "\U0001F525" };
    auto data = std::make_shared<records::EmojiData>();
    data->groups = { "Smileys & Emotion", "People & Body", "Animals & Nature", "Food & Drink", "Travel & Places",
        "Activities", "Objects", "Symbols", "Flags" };
    for (std::size_t i = 0; i < count; ++i) {
        // Four names in five hold "smiling", the rest "grinning", so the search for "smil" matches
        // 32 names of 40 and 2,880 of 3,600. The group index rises with i in equal runs: with 40
        // emoji, i = 4 gives 36 / 40 = 0, i = 5 gives 1 and i = 39 gives 8, the last of the nine
        // groups.
        data->emoji.push_back({ .k = fmt::format("e{}", i), .c = faces[i % faces.size()],
            .n = fmt::format("{} face number {}", i % 5 ? "smiling" : "grinning", i),
            .w = { "happy", fmt::format("kw{}", i) }, .g = i * data->groups.size() / count });
    }
    return data;
}

struct Scene : bench::RootView {
    Scene()
    {
        auto& a = *app;
        bench::sign_in(a);
        records::RoomInfo room;
        room.id = 1;
        room.name = "General";
        a.account.rooms = { room };
        // The open chat, the joined room and the one entry in the room list must all name room 1.
        a.conversation.open_chat = app::ChatTarget::room(1);
        a.account.joined_room = 1;
        a.emoji_data_requested = true;
    }
    // Call this once the scene's state is set: the untimed frames fill the caches for what is then
    // on screen, and a later change would put that work into the timed loop.
    void warm()
    {
        harness.move_pointer({ 600, 500 });
        for (int i = 0; i < 8; ++i)
            frame();
    }
};

void picker(benchmark::State& state, std::string_view search)
{
    Scene scene;
    scene.app->emoji_data = catalogue(static_cast<std::size_t>(state.range(0)));
    scene.app->config.recent_emoji = { "\U0001F44D", "\U0001F389" };
    scene.app->account.emoji_picker_open = true;
    scene.app->account.emoji_search = std::string(search);
    scene.warm();
    // A picker that stayed closed would be timed as a very cheap frame. After the error the loop
    // below runs no iterations.
    if (!scene.harness.ctx().widget(ui::Id::make("emoji-search")))
        state.SkipWithError("the picker did not open");
    for (auto _ : state)
        scene.frame();
}

void picker_browsing(benchmark::State& state) { picker(state, ""); }
void picker_searching(benchmark::State& state) { picker(state, "smil"); }

void composer_draft(benchmark::State& state)
{
    Scene scene;
    std::string draft;
    auto length = static_cast<std::size_t>(state.range(0));
    // Whole 45-character sentences are added until the length is reached, then the surplus is cut:
    // 223 of them make 10,035 characters, cut to 10,000. The text is plain ASCII, so the cut can't
    // split a character. A length of 0 skips the loop and leaves the draft empty.
    while (draft.size() < length)
        draft += "The quick brown fox jumps over the lazy dog. ";
    draft.resize(length);
    scene.app->conversation.composer_text = draft;
    scene.app->conversation.focus_composer = true;
    scene.warm();
    if (!scene.harness.ctx().widget(ui::Id::make("composer-field")))
        state.SkipWithError("the composer did not show");
    for (auto _ : state)
        scene.frame();
}

}

BENCHMARK(picker_browsing)->Arg(40)->Arg(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK(picker_searching)->Arg(40)->Arg(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK(composer_draft)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The names below are the registered function plus its Arg, so they must change together with the
// registrations above.
int main(int argc, char** argv)
{
    return bench::run_with_ratios(argc, argv,
        {
            { "picker_browsing/3600", "picker_browsing/40", "picker, whole catalogue, 3,600 vs 40 emoji" },
            { "picker_searching/3600", "picker_searching/40", "picker, search, 3,600 vs 40 emoji" },
            { "composer_draft/10000", "composer_draft/0", "composer, 10,000-character draft vs empty" },
        });
}
