/*
 * Reads one three-field record along both paths and compares the results, then checks that a
 * missing key is reported with a position only when reading straight from text, and that written
 * objects hold no whitespace.
 */
#include "records.h"

#include <gtest/gtest.h>

using namespace fixtures;

TEST(JsonSmoke, RecordOnBothPaths)
{
    auto text = R"({"id":"m1","sender_name":"Ann","excerpt":"hi"})";
    auto from_text = json::read_text<Quote>(text);
    ASSERT_TRUE(from_text) << from_text.error().message;
    EXPECT_EQ(*from_text, (Quote { "m1", "Ann", "hi" }));

    auto value = json::parse(text);
    ASSERT_TRUE(value);
    auto from_value = json::from_value<Quote>(std::move(*value));
    ASSERT_TRUE(from_value);
    EXPECT_EQ(*from_value, *from_text);
}

TEST(JsonSmoke, ErrorsCarryPositionOnTextPathOnly)
{
    auto text = R"({"id":"m1","excerpt":"hi"})";
    // The text is 26 bytes long, and the key is only known to be missing at the closing brace.
    EXPECT_EQ(json::read_text<Quote>(text).error().message, "missing field `sender_name` at line 1 column 26");
    EXPECT_EQ(json::from_value<Quote>(*json::parse(text)).error().message, "missing field `sender_name`");
}

TEST(JsonSmoke, WriterIsCompact)
{
    std::string out;
    json::Writer w(out);
    w.begin_object();
    w.member("type", "Chat");
    w.member("message", "a\nb");
    w.key("reply_to");
    w.null();
    w.end_object();
    EXPECT_EQ(out, R"({"type":"Chat","message":"a\nb","reply_to":null})");
}
