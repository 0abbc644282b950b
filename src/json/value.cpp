#include "json/value.h"

#include "json/reader.h"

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
    return {};
}

bool operator==(Value const& a, Value const& b)
{
    return a.m_storage == b.m_storage;
}

namespace {

Text make_text(Reader& reader, std::string_view view, Strings strings)
{
    if (strings == Strings::Borrow && reader.last_string_was_slice())
        return Text::borrowed(view);
    return Text::owned(std::string(view));
}

}

bool parse_value(Reader& reader, Value& out, Strings strings)
{
    switch (reader.peek()) {
    case Token::Null:
        out = Value::null();
        return reader.read_null();
    case Token::True:
    case Token::False: {
        bool b;
        if (!reader.read_bool(b))
            return false;
        out = Value::boolean(b);
        return true;
    }
    case Token::Number: {
        Number n;
        if (!reader.read_number(n))
            return false;
        out = Value::number(n);
        return true;
    }
    case Token::String: {
        std::string_view view;
        if (!reader.read_string(view))
            return false;
        out = Value::string(make_text(reader, view, strings));
        return true;
    }
    case Token::Array: {
        if (!reader.begin_array())
            return false;
        Elements elements;
        for (;;) {
            Step step = reader.next_element();
            if (step == Step::End)
                break;
            if (step == Step::Failed)
                return false;
            elements.emplace_back();
            if (!parse_value(reader, elements.back(), strings))
                return false;
        }
        out = Value::array(std::move(elements));
        return true;
    }
    case Token::Object: {
        if (!reader.begin_object())
            return false;
        Members members;
        std::string_view key;
        for (;;) {
            Step step = reader.next_member(key);
            if (step == Step::End)
                break;
            if (step == Step::Failed)
                return false;
            // The key may sit in the reader's scratch buffer, which the value
            // read next reuses: make it a Text first.
            members.push_back(Member { make_text(reader, key, strings), Value() });
            if (!parse_value(reader, members.back().value, strings))
                return false;
        }
        out = Value::object(std::move(members));
        return true;
    }
    case Token::End:
        return reader.fail("EOF while parsing a value");
    case Token::Other:
        break;
    }
    return reader.skip_value(); // words the unexpected byte as "expected value"
}

util::Expected<Value, Error> parse(std::string_view text, Strings strings)
{
    Reader reader(text);
    Value value;
    if (!parse_value(reader, value, strings) || !reader.finish())
        return util::unexpected(reader.take_error());
    return value;
}

}
