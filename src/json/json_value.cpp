/*
 * Builds and queries owned JSON trees that come either from a buffered Value or straight from a
 * Reader. Both routes collect object members in text order and pass them through
 * JsonValue::object, which sorts them and drops repeats. Lookup and insertion then use binary
 * search, so any code that changes an object must keep its keys sorted and unique.
 */
#include "json/json_value.h"

#include "json/reader.h"
#include "json/tree_reader.h"
#include "json/value.h"

#include <algorithm>

namespace json {

namespace {

// Sorts members by key, keeping of each key the one that came last.
JsonValue::Object normalise(std::vector<std::pair<std::string, JsonValue>> members)
{
    // The sort must be stable: equal keys have to stay in text order so that the loop below can
    // let the later one win.
    std::stable_sort(members.begin(), members.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    JsonValue::Object out;
    out.reserve(members.size());
    for (auto& member : members) {
        // Sorting put equal keys side by side, so comparing with the last kept member is enough.
        // For b=1, a=2, b=3 the result is a=2, b=3.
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
    // The index is the position in the variant, which kind() casts straight to Kind, so both lists
    // must keep the same order.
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
    // On a value that is neither null nor an object this throws std::bad_variant_access.
    auto& object = std::get<5>(m_storage);
    auto it = std::lower_bound(object.begin(), object.end(), key, [](auto const& member, std::string const& k) { return member.first < k; });
    // The lower bound is also the insertion point that keeps the keys sorted.
    if (it != object.end() && it->first == key)
        it->second = std::move(value);
    else
        object.emplace(it, std::move(key), std::move(value));
}

bool operator==(JsonValue const& a, JsonValue const& b)
{
    // Objects compare equal whatever order their members were written in, but the numbers 1 and
    // 1.0 differ because their kinds do.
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
        // Recurses once per nesting level, moving each child out, so the source is left hollow.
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

namespace {

// The policy that makes the generic tree reader produce JsonValue nodes.
struct OwningTree {
    using Value = JsonValue;
    using Elements = JsonValue::Array;
    using Members = std::vector<std::pair<std::string, JsonValue>>;

    static JsonValue null() { return {}; }
    static JsonValue boolean(bool b) { return JsonValue(b); }
    static JsonValue number(Number n) { return JsonValue(n); }
    static bool read_string(Reader& reader, JsonValue& out)
    {
        std::string s;
        if (!reader.read_string(s))
            return false;
        out = JsonValue(std::move(s));
        return true;
    }
    // The reference points into the vector and is invalidated when a later member makes it grow,
    // so the value must be filled in first. Repeated keys are simply appended here.
    static JsonValue& add_member(Members& members, Reader&, std::string_view key)
    {
        members.emplace_back(std::string(key), JsonValue());
        return members.back().second;
    }
    static JsonValue array(Elements elements) { return JsonValue::array(std::move(elements)); }
    static JsonValue object(Members members) { return JsonValue::object(std::move(members)); }
};

}

bool read_json_value(Reader& reader, JsonValue& out)
{
    return detail::read_tree(reader, out, OwningTree {});
}

util::Expected<JsonValue, Error> parse_json_value(std::string_view text)
{
    Reader reader(text);
    JsonValue value;
    // finish() runs only after a successful read; either failure leaves its error in the reader.
    if (!read_json_value(reader, value) || !reader.finish())
        return util::unexpected(reader.take_error());
    return value;
}

}
