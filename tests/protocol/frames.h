#pragma once

// Table runners for frame reading: a table of frames that must read as a
// given message, and one of frames that must fail with an exact error text.
// Every frame also goes through the buffered road alone, which must give
// the same result as the reader with its short road.

#include "protocol/payload_reader.h"
#include "protocol/server_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace protocol::testing {

struct ReadCase {
    char const* label;
    std::string frame;
    ServerMessage expected;
};

struct FailCase {
    char const* label;
    std::string frame;
    std::string error;
};

inline void expect_reads(std::vector<ReadCase> const& cases)
{
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto message = deserialize(c.frame);
        if (!message.has_value()) {
            ADD_FAILURE() << "failed with \"" << message.error().message << "\" for " << c.frame;
            continue;
        }
        EXPECT_EQ(kind_name(*message), kind_name(c.expected)) << c.frame;
        EXPECT_TRUE(*message == c.expected) << c.frame;
        auto buffered = detail::deserialize_buffered(c.frame);
        EXPECT_TRUE(buffered.has_value() && *buffered == c.expected) << "buffered road differs for " << c.frame;
        // An object frame is read straight from the text, whatever the
        // order of its members.
        if (c.frame.find_first_not_of(" \t\r\n") != std::string::npos && c.frame[c.frame.find_first_not_of(" \t\r\n")] == '{') {
            auto straight = detail::read_straight(c.frame);
            EXPECT_TRUE(straight && *straight == c.expected) << "not read straight from the text: " << c.frame;
        }
    }
}

inline void expect_fails(std::vector<FailCase> const& cases)
{
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto message = deserialize(c.frame);
        if (message.has_value()) {
            ADD_FAILURE() << "read as " << kind_name(*message) << " for " << c.frame;
            continue;
        }
        EXPECT_EQ(message.error().message, c.error) << c.frame;
        auto buffered = detail::deserialize_buffered(c.frame);
        EXPECT_TRUE(!buffered.has_value() && buffered.error() == message.error()) << "buffered road differs for " << c.frame;
    }
}

}
