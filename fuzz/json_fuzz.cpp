// Fuzzes the text path and the buffered value with one input: every reader
// must either succeed or fail with an error, never crash, and the readers
// must agree with one another.

#include "json/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Inner {
    std::string id;
    std::optional<std::int32_t> width;
    std::vector<std::string> tags;
};

constexpr auto json_fields(json::Tag<Inner>)
{
    return json::record("Inner",
        json::required("id", &Inner::id),
        json::field("width", &Inner::width),
        json::field("tags", &Inner::tags));
}

struct Outer {
    std::string name;
    std::int32_t i32 {};
    std::uint32_t u32 {};
    std::int64_t i64 {};
    std::uint64_t u64 {};
    bool flag {};
    std::optional<Inner> one;
    std::vector<Inner> many;
    json::JsonValue data;
};

constexpr auto json_fields(json::Tag<Outer>)
{
    return json::record("Outer",
        json::required("name", &Outer::name),
        json::field("i32", &Outer::i32),
        json::field("u32", &Outer::u32),
        json::field("i64", &Outer::i64),
        json::field("u64", &Outer::u64),
        json::field("flag", &Outer::flag),
        json::field("one", &Outer::one),
        json::field("many", &Outer::many),
        json::field("data", &Outer::data));
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);

    auto buffered = json::parse(text);
    bool value_path_reads = false;
    auto any = json::parse_json_value(text);
    // The buffered value and JsonValue parse the same language with the same
    // errors.
    check(buffered.has_value() == any.has_value());
    if (!buffered) {
        check(buffered.error() == any.error());
    } else {
        json::Value copy = *buffered;
        check(json::to_json_value(std::move(copy)) == *any);
        // What the writer writes reads back to the same value.
        auto written = json::to_json_text(*any);
        auto again = json::parse_json_value(written);
        check(again.has_value() && *again == *any);

        // The value path on the buffered value, whatever it holds.
        value_path_reads = json::from_value<Outer>(json::Value(*buffered)).has_value();
        (void)json::from_value<std::vector<Outer>>(json::Value(*buffered));
        (void)json::read_list_value<std::string>(json::Value(*buffered));
        (void)json::read_optional_number_value(json::Value(*buffered));
        if (buffered->is_object())
            (void)json::from_members<Inner>(std::move(buffered->members()));
        else if (buffered->is_array())
            (void)json::from_elements<Inner>(std::move(buffered->elements()));
    }

    // The text path straight from the text. On valid JSON the two paths
    // differ only in how they word a failure, never in whether they read.
    auto record = json::read_text<Outer>(text);
    if (any)
        check(record.has_value() == value_path_reads);
    else
        check(!record);
    (void)json::read_text<std::vector<Inner>>(text);
    (void)json::read_text<std::string>(text);

    // An error of the text path always names its position.
    if (!record)
        check(record.error().message.find(" at line ") != std::string::npos);
    return 0;
}
