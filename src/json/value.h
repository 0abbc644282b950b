#pragma once

// The buffered value: one JSON value parsed whole before anything is read
// from it (the value path). Objects keep their members in the order of the
// text, a repeated key giving two members, so that a reader of the value
// sees exactly what the text held. Numbers keep their integer or
// floating-point nature.
//
// Strings may borrow from the parsed text: a string without escapes is kept
// as a slice of the text (nothing is copied) unless the text was parsed with
// Strings::Copy. A borrowing value must not outlive the text it was parsed
// from. Taking a string out (take_string) moves an owned string and copies a
// borrowed one.

#include "json/error.h"
#include "json/number.h"
#include "util/expected.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace json {

class Reader;
class Value;
struct Member;

using Elements = std::vector<Value>;
using Members = std::vector<Member>;

enum class Strings : std::uint8_t {
    Borrow, // strings without escapes are slices of the parsed text
    Copy,   // every string is owned by the value
};

// A string of a buffered value: owned, or a slice of the parsed text.
class Text {
public:
    Text() = default;
    static Text borrowed(std::string_view view)
    {
        Text t;
        t.m_data = view;
        return t;
    }
    static Text owned(std::string text)
    {
        Text t;
        t.m_data = std::move(text);
        return t;
    }

    std::string_view view() const
    {
        if (auto const* view = std::get_if<std::string_view>(&m_data))
            return *view;
        return std::get<std::string>(m_data);
    }
    bool is_owned() const { return std::holds_alternative<std::string>(m_data); }
    // Moves the text out when owned, copies it when borrowed.
    std::string take()
    {
        if (auto* owned = std::get_if<std::string>(&m_data))
            return std::move(*owned);
        return std::string(std::get<std::string_view>(m_data));
    }

    friend bool operator==(Text const& a, Text const& b) { return a.view() == b.view(); }

private:
    std::variant<std::string_view, std::string> m_data;
};

class Value {
public:
    enum class Kind : std::uint8_t {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };

    // The bodies of the constructors and factories follow the definition of
    // Member below: a Value holds members, so it is only complete after it.
    Value();
    static Value null();
    static Value boolean(bool b);
    static Value number(Number n);
    static Value string(Text t);
    static Value string(std::string s);
    static Value array(Elements elements);
    static Value object(Members members);

    Kind kind() const { return static_cast<Kind>(m_storage.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_number() const { return kind() == Kind::Number; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    // Accessors; each requires the matching kind.
    bool as_bool() const { return std::get<1>(m_storage); }
    Number const& as_number() const { return std::get<2>(m_storage); }
    Text const& as_text() const { return std::get<3>(m_storage); }
    std::string_view as_string() const { return as_text().view(); }
    Elements& elements() { return std::get<4>(m_storage); }
    Elements const& elements() const { return std::get<4>(m_storage); }
    Members& members() { return std::get<5>(m_storage); }
    Members const& members() const { return std::get<5>(m_storage); }

    // The string, moved out when owned and copied when borrowed.
    std::string take_string() { return std::get<3>(m_storage).take(); }

    // The wording of this value in an invalid-type or invalid-value error:
    // "null", "boolean `true`", "integer `5`", "floating point `1.5`",
    // "string \"x\"", "sequence" or "map".
    std::string describe() const;

    friend bool operator==(Value const&, Value const&);

private:
    using Storage = std::variant<std::monostate, bool, Number, Text, Elements, Members>;
    explicit Value(Storage storage);

    Storage m_storage;
};

struct Member {
    Text key;
    Value value;

    friend bool operator==(Member const&, Member const&) = default;
};

inline Value::Value() = default;
inline Value::Value(Storage storage)
    : m_storage(std::move(storage))
{
}
inline Value Value::null() { return Value(); }
inline Value Value::boolean(bool b) { return Value(Storage(std::in_place_index<1>, b)); }
inline Value Value::number(Number n) { return Value(Storage(std::in_place_index<2>, n)); }
inline Value Value::string(Text t) { return Value(Storage(std::in_place_index<3>, std::move(t))); }
inline Value Value::string(std::string s) { return string(Text::owned(std::move(s))); }
inline Value Value::array(Elements elements) { return Value(Storage(std::in_place_index<4>, std::move(elements))); }
inline Value Value::object(Members members) { return Value(Storage(std::in_place_index<5>, std::move(members))); }

// Parses one whole text into a buffered value: exactly one value, only
// whitespace after it, at most 128 levels of nesting. Malformed text fails
// with the reader's message and position.
util::Expected<Value, Error> parse(std::string_view text, Strings strings = Strings::Borrow);

// Parses the next value from a reader into a buffered value; on failure the
// reader holds the error. Strings borrow from the reader's text unless
// Strings::Copy is given.
bool parse_value(Reader& reader, Value& out, Strings strings = Strings::Borrow);

}
