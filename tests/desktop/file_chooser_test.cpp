// File dialogs through the portal's FileChooser, against the stand-in portal
// on a private session bus: what is asked, what the answers give, and that a
// portal that fails, cancels, never answers or is missing leaves a clear
// outcome and never a blocked caller.

#include "desktop/file_chooser.h"

#include "bus_session.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>

namespace desktop {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(FileChooser, ExtensionsBecomeGlobsInBothCases)
{
    // Each extension gives its lower-case glob first and then its upper-case one, whatever case it
    // came in: "JPG" yields *.jpg and *.JPG. The vectors are compared in order, so this sequence
    // is part of what is checked.
    EXPECT_EQ(filter_globs({ "Pictures", { "png", "JPG", "heic" } }),
        (std::vector<std::string> { "*.png", "*.PNG", "*.jpg", "*.JPG", "*.heic", "*.HEIC" }));
    // Without letters there is one case only.
    EXPECT_EQ(filter_globs({ "Parts", { "001" } }), (std::vector<std::string> { "*.001" }));
}

TEST(FileChooser, OnlyLocalFileUrisArePaths)
{
    struct Case {
        char const* uri;
        std::optional<fs::path> path;
    };
    // An empty host and "localhost" both mean this machine, while another host gives no path.
    // Escapes decode to raw bytes, so %C3%A9 becomes the two bytes of é, and one bad escape such
    // as %zz refuses the whole URI instead of leaving the text in the path.
    Case const cases[] = {
        { "file:///home/ann/a.png", fs::path("/home/ann/a.png") },
        { "file:///tmp/two%20words/%C3%A9t%C3%A9.pdf", fs::path("/tmp/two words/\xC3\xA9t\xC3\xA9.pdf") },
        { "file://localhost/tmp/x", fs::path("/tmp/x") },
        { "file://elsewhere.example/tmp/x", std::nullopt },
        { "https://example.org/x.png", std::nullopt },
        { "file:relative/x", std::nullopt },
        { "file:///bad%zzescape", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(path_of_file_uri(c.uri), c.path) << c.uri;
}

TEST(FileChooser, RequestPathFollowsTheSendersUniqueName)
{
    // The leading colon is dropped and each dot becomes an underscore, because a D-Bus object path
    // may hold only letters, digits and underscores between its slashes. So ":12.7.9" turns into
    // 12_7_9, followed by the token.
    EXPECT_EQ(portal_request_path(":1.42", "moravine3"), "/org/freedesktop/portal/desktop/request/1_42/moravine3");
    EXPECT_EQ(portal_request_path(":12.7.9", "t"), "/org/freedesktop/portal/desktop/request/12_7_9/t");
}

// Collects outcomes from the dialog thread.
struct Outcomes {
    // Guards got, which the dialog thread appends to while the test thread polls it.
    std::mutex mutex;
    std::vector<FileDialogOutcome> got;

    FileDialogDone sink()
    {
        // The callback keeps a bare pointer to this object, so the object must outlive any dialog
        // that can still report.
        return [this](FileDialogOutcome outcome) {
            std::lock_guard lock(mutex);
            got.push_back(std::move(outcome));
        };
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return got.size();
    }
    // Returns a copy made under the lock, so the caller can inspect it while more outcomes arrive.
    // An index that has not been reached throws std::out_of_range, which is why the tests wait on
    // count() first.
    FileDialogOutcome at(std::size_t i)
    {
        std::lock_guard lock(mutex);
        return got.at(i);
    }
};

void set_chooser(std::string const& mode, std::vector<std::string> const& paths)
{
    testing::TestBus bus;
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (auto const& p : paths)
        g_variant_builder_add(&list, "s", p.c_str());
    // g_variant_new takes over the contents of the list builder through the "as" part of its
    // format, so the builder needs no clearing afterwards.
    GVariant* reply = bus.call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.moravine.FakePortal", "SetChooser", g_variant_new("(sas)", mode.c_str(), &list));
    if (reply)
        g_variant_unref(reply);
}

std::vector<nlohmann::json> dialog_calls()
{
    std::vector<nlohmann::json> calls;
    for (auto const& line : testing::stand_in_log())
        calls.push_back(nlohmann::json::parse(line));
    return calls;
}

TEST(FileChooser, OpenSeveralAsksWithTitleFilterAndParentAndGivesThePaths)
{
    if (!testing::inside_private_bus("portal"))
        return;
    auto chooser = portal_file_chooser();
    ASSERT_TRUE(chooser) << chooser.error();
    set_chooser("answer", { "/tmp/one.png", "/tmp/with space.jpg", "https://example.org/not-local" });

    Outcomes outcomes;
    (*chooser)->show({ FileDialogKind::OpenMany, "Attach files", FileTypeFilter { "Pictures", { "png", "jpg" } }, "",
                         "x11:3a00004" },
        outcomes.sink());
    // show() only starts the dialog. The outcome comes later from another thread, so at(0) must
    // not be read before this wait succeeds.
    ASSERT_TRUE(testing::wait_until([&] { return outcomes.count() == 1; }));
    auto outcome = outcomes.at(0);
    ASSERT_TRUE(outcome) << outcome.error();
    // The remote item is left out; the rest keep their order.
    EXPECT_EQ(*outcome, (std::vector<fs::path> { "/tmp/one.png", "/tmp/with space.jpg" }));

    auto calls = dialog_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["method"], "OpenFile");
    EXPECT_EQ(calls[0]["title"], "Attach files");
    EXPECT_EQ(calls[0]["parent"], "x11:3a00004");
    auto const& options = calls[0]["options"];
    EXPECT_EQ(options["multiple"], true);
    EXPECT_EQ(options["modal"], true);
    EXPECT_TRUE(options["handle_token"].get<std::string>().starts_with("moravine"));
    // In the portal's filter format 0 marks a glob pattern. Comparing the dumped text checks the
    // nesting and the order of the globs as well as their values.
    EXPECT_EQ(options["filters"].dump(),
        R"([["Pictures",[[0,"*.png"],[0,"*.PNG"],[0,"*.jpg"],[0,"*.JPG"]]]])");
    EXPECT_EQ(options["current_filter"][0], "Pictures");
    // No name was proposed, so the key has to be missing altogether, not present with an empty
    // text.
    EXPECT_FALSE(options.contains("current_name"));
}

TEST(FileChooser, SaveProposesTheNameAndOpenOneIsNotMultiple)
{
    if (!testing::inside_private_bus("portal"))
        return;
    auto chooser = portal_file_chooser();
    ASSERT_TRUE(chooser) << chooser.error();
    set_chooser("answer", { "/tmp/chosen/report.pdf" });

    // Two dialogs are started without waiting in between. The single sink collects both outcomes,
    // and the log shows which request was made first.
    Outcomes outcomes;
    (*chooser)->show({ FileDialogKind::Save, "Save attachment", std::nullopt, "report.pdf", "" }, outcomes.sink());
    (*chooser)->show({ FileDialogKind::OpenOne, "Choose a profile photo", std::nullopt, "", "" }, outcomes.sink());
    ASSERT_TRUE(testing::wait_until([&] { return outcomes.count() == 2; }));
    // Both dialogs were given the same answer, so this holds whichever of them finished first.
    EXPECT_EQ(*outcomes.at(0), std::vector<fs::path> { "/tmp/chosen/report.pdf" });

    auto calls = dialog_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["method"], "SaveFile");
    EXPECT_EQ(calls[0]["options"]["current_name"], "report.pdf");
    EXPECT_FALSE(calls[0]["options"].contains("filters"));
    EXPECT_EQ(calls[1]["method"], "OpenFile");
    // For a single file the option is left out, not sent as false.
    EXPECT_FALSE(calls[1]["options"].contains("multiple"));
    EXPECT_FALSE(calls[1]["options"].contains("current_name"));
}

TEST(FileChooser, CancelledEndedAndFailedDialogs)
{
    if (!testing::inside_private_bus("portal"))
        return;
    auto chooser = portal_file_chooser();
    ASSERT_TRUE(chooser) << chooser.error();
    Outcomes outcomes;
    // Each round waits for one more outcome before the next mode is set, which ties outcome 0 to
    // "cancel", 1 to "ended" and 2 to "fail".
    for (char const* mode : { "cancel", "ended", "fail" }) {
        // A path is supplied in every mode so that a chooser which wrongly used it would show up
        // as a list that is not empty.
        set_chooser(mode, { "/tmp/never.png" });
        auto before = outcomes.count();
        (*chooser)->show({ FileDialogKind::OpenMany, "Attach files", std::nullopt, "", "" }, outcomes.sink());
        ASSERT_TRUE(testing::wait_until([&] { return outcomes.count() == before + 1; })) << mode;
    }
    // Cancelling and ending count as success with an empty list. A caller therefore tells "nothing
    // chosen" from "went wrong" by whether the outcome holds an error.
    ASSERT_TRUE(outcomes.at(0));
    EXPECT_TRUE(outcomes.at(0)->empty());
    ASSERT_TRUE(outcomes.at(1));
    EXPECT_TRUE(outcomes.at(1)->empty());
    ASSERT_FALSE(outcomes.at(2));
    EXPECT_EQ(outcomes.at(2).error(), "The file dialog failed: the dialog broke");
}

TEST(FileChooser, APortalThatNeverAnswersHoldsUpNeitherTheCallerNorLaterDialogs)
{
    if (!testing::inside_private_bus("portal"))
        return;
    // Declared outside the block so that it outlives the chooser: the unanswered dialog still
    // holds a callback pointing here when the chooser is destroyed.
    Outcomes outcomes;
    {
        auto chooser = portal_file_chooser();
        ASSERT_TRUE(chooser) << chooser.error();
        set_chooser("silent", {});
        // Measures show() alone. With a portal that stays silent, any wait for the answer inside
        // show() would overrun the limit.
        auto started = std::chrono::steady_clock::now();
        (*chooser)->show({ FileDialogKind::Save, "Save attachment", std::nullopt, "x", "" }, outcomes.sink());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 200ms);
        ASSERT_TRUE(testing::wait_until([] { return dialog_calls().size() == 1; }));

        // A portal on an older version answers on a path of its own.
        set_chooser("other", { "/tmp/later.png" });
        (*chooser)->show({ FileDialogKind::OpenOne, "Choose a profile photo", std::nullopt, "", "" },
            outcomes.sink());
        // One outcome in total means the second dialog finished while the first was still open, so
        // at(0) belongs to the second.
        ASSERT_TRUE(testing::wait_until([&] { return outcomes.count() == 1; }));
        EXPECT_EQ(*outcomes.at(0), std::vector<fs::path> { "/tmp/later.png" });
        // Closing with a dialog still waiting returns and reports nothing.
    }
    // Still one after the chooser is gone, so the pending callback was not run during destruction.
    EXPECT_EQ(outcomes.count(), 1u);
}

TEST(FileChooser, ABusWithoutAPortalSaysNoDialogIsAvailable)
{
    if (!testing::inside_private_bus("bare"))
        return;
    // A session bus is enough to create the chooser. That the portal is absent shows only when a
    // dialog is asked for, and it is reported through the callback.
    auto chooser = portal_file_chooser();
    ASSERT_TRUE(chooser) << chooser.error();
    Outcomes outcomes;
    (*chooser)->show({ FileDialogKind::OpenMany, "Attach files", std::nullopt, "", "" }, outcomes.sink());
    ASSERT_TRUE(testing::wait_until([&] { return outcomes.count() == 1; }, 10s));
    ASSERT_FALSE(outcomes.at(0));
    EXPECT_EQ(outcomes.at(0).error(), "No file dialog is available on this desktop.");
}

TEST(FileChooser, NoSessionBusAtAllIsAnErrorAtStart)
{
    if (!testing::inside_private_bus("nobus"))
        return;
    auto chooser = portal_file_chooser();
    // Unlike a missing portal, a missing bus is reported by the factory itself, so there is no
    // chooser to call show() on.
    ASSERT_FALSE(chooser);
    EXPECT_THAT(chooser.error(), ::testing::HasSubstr("no session bus"));
}

}
}
