#pragma once

// JsonValue: a field that holds any JSON as it came (call-signalling and
// diagnostic data). Unlike the buffered value it owns all its strings and
// keeps one member per key, ordered by key bytewise ascending; when a key
// repeats in the text the last member wins. Arrays keep their order and
// numbers their integer or floating-point nature. The compact writer writes
// it in that order, so its text is stable.

#include "json/error.h"
#include "json/number.h"
#include "util/expected.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace json {

class Reader;
class Value;

class JsonValue {
public:
    enum class Kind : std::uint8_t {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };
    using Array = std::vector<JsonValue>;
    // Sorted by key, one member per key.
    using Object = std::vector<std::pair<std::string, JsonValue>>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) { }
    JsonValue(bool b)
        : m_storage(std::in_place_index<1>, b)
    {
    }
    JsonValue(Number n)
        : m_storage(std::in_place_index<2>, n)
    {
    }
    JsonValue(int n)
        : JsonValue(Number::from_integer(n))
    {
    }
    JsonValue(unsigned n)
        : JsonValue(Number::from_unsigned(n))
    {
    }
    JsonValue(std::int64_t n)
        : JsonValue(Number::from_integer(n))
    {
    }
    JsonValue(std::uint64_t n)
        : JsonValue(Number::from_unsigned(n))
    {
    }
    JsonValue(double d)
        : JsonValue(Number::from_float(d))
    {
    }
    JsonValue(std::string s)
        : m_storage(std::in_place_index<3>, std::move(s))
    {
    }
    JsonValue(std::string_view s)
        : JsonValue(std::string(s))
    {
    }
    JsonValue(char const* s)
        : JsonValue(std::string(s))
    {
    }

    static JsonValue array(Array elements);
    // Members in any order; they are sorted, and of a repeated key the last
    // one is kept.
    static JsonValue object(std::vector<std::pair<std::string, JsonValue>> members);

    Kind kind() const { return static_cast<Kind>(m_storage.index()); }
    bool is_null() const { return kind() == Kind::Null; }

    bool as_bool() const { return std::get<1>(m_storage); }
    Number const& as_number() const { return std::get<2>(m_storage); }
    std::string const& as_string() const { return std::get<3>(m_storage); }
    Array const& as_array() const { return std::get<4>(m_storage); }
    Array& as_array() { return std::get<4>(m_storage); }
    Object const& as_object() const { return std::get<5>(m_storage); }

    // The member with that key, or null when this is no object or has none.
    JsonValue const* find(std::string_view key) const;
    // Sets a member of an object, keeping the order; a null value becomes
    // an empty object first.
    void set(std::string key, JsonValue value);

    friend bool operator==(JsonValue const&, JsonValue const&);

private:
    std::variant<std::monostate, bool, Number, std::string, Array, Object> m_storage;
};

// Converts a buffered value, taking its strings over where it owns them.
JsonValue to_json_value(Value&& value);

// Reads the next value of a reader as a JsonValue; on failure the reader
// holds the error.
bool read_json_value(Reader& reader, JsonValue& out);

// Parses one whole text (one value, only whitespace after it).
util::Expected<JsonValue, Error> parse_json_value(std::string_view text);

}
