#pragma once

// One piece of a message as it is shown: plain text, a link, a mention of a
// known person or an emoji with a picture.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rich {

struct Run {
    struct Text {
        std::string text;
        bool operator==(Text const&) const = default;
    };
    struct Link {
        std::string url;
        bool operator==(Link const&) const = default;
    };
    struct Mention {
        std::string name;
        // The name is the user's own, byte for byte.
        bool is_me { false };
        bool operator==(Mention const&) const = default;
    };
    struct Emoji {
        // The cluster as it stands in the message, and its table code.
        std::string text;
        std::string_view code;
        bool operator==(Emoji const&) const = default;
    };

    std::variant<Text, Link, Mention, Emoji> value;
    bool operator==(Run const&) const = default;
};

using Runs = std::vector<Run>;

// The text a run stands for in the message ("@" + name for a mention), so
// that the runs of a message joined give the message back.
std::string run_text(Run const& run);

}
