/*
 * Checks which of the offered clipboard targets preferred_picture_target picks, with nullopt when
 * none is usable.
 */
#include "client/x11_clipboard.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipboardTargets, PngFirstThenWhatTheDecoderReads)
{
    struct Case {
        std::vector<std::string> offered;
        std::optional<std::string_view> chosen;
    };
    // In the first row PNG wins although BMP is offered before it, and in the second WebP wins
    // over an earlier JPEG, so the order of the offer does not decide.
    std::vector<Case> cases {
        { { "TARGETS", "image/bmp", "image/png", "text/html" }, "image/png" },
        { { "image/jpeg", "image/webp" }, "image/webp" },
        { { "image/x-bmp" }, "image/x-bmp" },
        // Formats the decoder cannot read are no picture to us.
        { { "image/gif", "image/tiff", "image/svg+xml" }, std::nullopt },
        { { "UTF8_STRING", "text/uri-list" }, std::nullopt },
        { {}, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(client::preferred_picture_target(c.offered), c.chosen);
}

}
