/*
 * Turns JSON text into a Value tree and words a value for error messages. The recursive walk is
 * detail::read_tree; BufferedTree supplies its steps for making scalars, strings and containers.
 * Both parse functions meet in parse_value, and failures travel as false while the reader keeps
 * the error.
 */
#include "json/value.h"

#include "json/reader.h"
#include "json/tree_reader.h"

namespace json {

std::string Value::describe() const
{
    switch (kind()) {
    case Kind::Null:
        return std::string(describe_null);
    case Kind::Bool:
        return describe_bool(as_bool());
    case Kind::Number:
        return as_number().describe();
    case Kind::String:
        return describe_string(as_string());
    case Kind::Array:
        return std::string(describe_sequence);
    case Kind::Object:
        return std::string(describe_map);
    }
    // Reached when the variant is valueless: its index, cast to a byte, gives 255, which is no
    // Kind.
    return {};
}

// Member order counts, but a borrowed and an owned text with equal characters match.
bool operator==(Value const& a, Value const& b)
{
    return a.m_storage == b.m_storage;
}

namespace {

struct BufferedTree {
    using Value = json::Value;
    using Elements = json::Elements;
    using Members = json::Members;

    Strings strings;

    // Must run before the reader reads another string, since the slice flag describes the last
    // one.
    Text make_text(Reader& reader, std::string_view view) const
    {
        if (strings == Strings::Borrow && reader.last_string_was_slice())
            return Text::borrowed(view);
        return Text::owned(std::string(view));
    }

    static Value null() { return Value::null(); }
    static Value boolean(bool b) { return Value::boolean(b); }
    static Value number(Number n) { return Value::number(n); }
    bool read_string(Reader& reader, Value& out) const
    {
        std::string_view view;
        if (!reader.read_string(view))
            return false;
        out = Value::string(make_text(reader, view));
        return true;
    }
    Value& add_member(Members& members, Reader& reader, std::string_view key) const
    {
        members.push_back(Member { make_text(reader, key), Value() });
        // Valid until the next push_back; read_tree fills it before adding another member.
        return members.back().value;
    }
    static Value array(Elements elements) { return Value::array(std::move(elements)); }
    static Value object(Members members) { return Value::object(std::move(members)); }
};

}

bool parse_value(Reader& reader, Value& out, Strings strings)
{
    return detail::read_tree(reader, out, BufferedTree { strings });
}

util::Expected<Value, Error> parse(std::string_view text, Strings strings)
{
    Reader reader(text);
    Value value;
    // finish() runs only after a value was read.
    if (!parse_value(reader, value, strings) || !reader.finish())
        return util::unexpected(reader.take_error());
    return value;
}

}
