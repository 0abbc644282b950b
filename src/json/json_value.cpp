#include "json/json_value.h"

#include "json/reader.h"
#include "json/value.h"

#include <algorithm>

namespace json {

namespace {

// Sorts members by key, keeping of each key the one that came last.
JsonValue::Object normalise(std::vector<std::pair<std::string, JsonValue>> members)
{
    std::stable_sort(members.begin(), members.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    JsonValue::Object out;
    out.reserve(members.size());
    for (auto& member : members) {
        if (!out.empty() && out.back().first == member.first)
            out.back().second = std::move(member.second);
        else
            out.push_back(std::move(member));
    }
    return out;
}

}

JsonValue JsonValue::array(Array elements)
{
    JsonValue v;
    v.m_storage.emplace<4>(std::move(elements));
    return v;
}

JsonValue JsonValue::object(std::vector<std::pair<std::string, JsonValue>> members)
{
    JsonValue v;
    v.m_storage.emplace<5>(normalise(std::move(members)));
    return v;
}

JsonValue const* JsonValue::find(std::string_view key) const
{
    auto const* object = std::get_if<5>(&m_storage);
    if (!object)
        return nullptr;
    auto it = std::lower_bound(object->begin(), object->end(), key, [](auto const& member, std::string_view k) { return std::string_view(member.first) < k; });
    if (it == object->end() || it->first != key)
        return nullptr;
    return &it->second;
}

void JsonValue::set(std::string key, JsonValue value)
{
    if (is_null())
        m_storage.emplace<5>();
    auto& object = std::get<5>(m_storage);
    auto it = std::lower_bound(object.begin(), object.end(), key, [](auto const& member, std::string const& k) { return member.first < k; });
    if (it != object.end() && it->first == key)
        it->second = std::move(value);
    else
        object.emplace(it, std::move(key), std::move(value));
}

bool operator==(JsonValue const& a, JsonValue const& b)
{
    return a.m_storage == b.m_storage;
}

JsonValue to_json_value(Value&& value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::Bool:
        return JsonValue(value.as_bool());
    case Value::Kind::Number:
        return JsonValue(value.as_number());
    case Value::Kind::String:
        return JsonValue(value.take_string());
    case Value::Kind::Array: {
        JsonValue::Array elements;
        elements.reserve(value.elements().size());
        for (auto& element : value.elements())
            elements.push_back(to_json_value(std::move(element)));
        return JsonValue::array(std::move(elements));
    }
    case Value::Kind::Object: {
        std::vector<std::pair<std::string, JsonValue>> members;
        members.reserve(value.members().size());
        for (auto& member : value.members())
            members.emplace_back(member.key.take(), to_json_value(std::move(member.value)));
        return JsonValue::object(std::move(members));
    }
    }
    return {};
}

bool read_json_value(Reader& reader, JsonValue& out)
{
    switch (reader.peek()) {
    case Token::Null:
        out = JsonValue();
        return reader.read_null();
    case Token::True:
    case Token::False: {
        bool b;
        if (!reader.read_bool(b))
            return false;
        out = JsonValue(b);
        return true;
    }
    case Token::Number: {
        Number n;
        if (!reader.read_number(n))
            return false;
        out = JsonValue(n);
        return true;
    }
    case Token::String: {
        std::string s;
        if (!reader.read_string(s))
            return false;
        out = JsonValue(std::move(s));
        return true;
    }
    case Token::Array: {
        if (!reader.begin_array())
            return false;
        JsonValue::Array elements;
        for (;;) {
            Step step = reader.next_element();
            if (step == Step::End)
                break;
            if (step == Step::Failed)
                return false;
            elements.emplace_back();
            if (!read_json_value(reader, elements.back()))
                return false;
        }
        out = JsonValue::array(std::move(elements));
        return true;
    }
    case Token::Object: {
        if (!reader.begin_object())
            return false;
        std::vector<std::pair<std::string, JsonValue>> members;
        std::string_view key;
        for (;;) {
            Step step = reader.next_member(key);
            if (step == Step::End)
                break;
            if (step == Step::Failed)
                return false;
            members.emplace_back(std::string(key), JsonValue());
            if (!read_json_value(reader, members.back().second))
                return false;
        }
        out = JsonValue::object(std::move(members));
        return true;
    }
    case Token::End:
    case Token::Other:
        break;
    }
    return reader.skip_value(); // words the failure
}

util::Expected<JsonValue, Error> parse_json_value(std::string_view text)
{
    Reader reader(text);
    JsonValue value;
    if (!read_json_value(reader, value) || !reader.finish())
        return util::unexpected(reader.take_error());
    return value;
}

}
