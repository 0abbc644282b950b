#pragma once

// The generic record engine. A record is a plain struct plus a field table
// that names each field's key, member and presence in declaration order (the
// order of the array form). One table serves both read paths:
//
//   struct ReplyRef {
//       std::string id;
//       std::string sender_name;
//       std::string excerpt;
//   };
//   constexpr auto json_fields(json::Tag<ReplyRef>)
//   {
//       return json::record("ReplyRef",
//           json::required("id", &ReplyRef::id),
//           json::required("sender_name", &ReplyRef::sender_name),
//           json::required("excerpt", &ReplyRef::excerpt));
//   }
//
//   json::read_text<ReplyRef>(body)          // the text path
//   json::from_value<ReplyRef>(std::move(v)) // the value path
//
// The table function is found by argument-dependent lookup, so it lives in
// the record's own namespace, next to the struct. The name given to
// json::record makes the type text "struct {name}" and the length text
// "struct {name} with N elements".
//
// Presence: json::required(key, member) must be there. json::field(key,
// member) may be left out: an std::optional member then stays none, any
// other member keeps the value the struct's default member initializer
// gives it (empty text, empty list, false, 0, or whatever the struct says).
// JSON null is accepted only by std::optional members and JsonValue
// members; a null for any other field is a type error.
//
// Member types: std::string ("a string"), bool ("a boolean"), std::int32_t
// ("i32"), std::uint32_t ("u32"), std::int64_t ("i64"), std::uint64_t
// ("u64"), std::vector<T> ("a sequence"), std::optional<T> (T's text),
// json::JsonValue (anything), and any record with a table ("struct {name}").
// Other types can take part by specialising json::Codec.
//
// Reading follows one set of rules on both paths: an object is read with
// keys in any order, compared byte for byte after escapes are resolved;
// unknown keys are skipped with their values; a known key seen twice fails
// with "duplicate field `{}`" at its second occurrence; the first value that
// fails ends the read; when the object ends, the first required field in
// declaration order that was not seen fails with "missing field `{}`". An
// array gives the fields in declaration order; when it ends before a
// required field the read fails with "invalid length {i}, expected {length
// text}". An array with too many elements fails with "trailing characters"
// on the text path and with "invalid length {n}, expected {N} elements in
// sequence" on the value path. Anything else fails with "invalid type: {},
// expected struct {name}". A failed read returns only the error.

#include "json/error.h"
#include "json/json_value.h"
#include "json/reader.h"
#include "json/record_keys.h"
#include "json/value.h"
#include "util/expected.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace json {

// The result of a value-path read into an existing object.
using Status = util::Expected<void, Error>;

// Names a record type for the lookup of its field table.
template<typename T>
struct Tag { };

enum class Presence : std::uint8_t {
    Required,
    Default,
    Optional,
};

template<typename T>
struct IsOptional : std::false_type { };
template<typename T>
struct IsOptional<std::optional<T>> : std::true_type { };

template<typename R, typename M>
struct Field {
    using Record = R;
    using Member = M;
    std::string_view key;
    M R::*member;
    Presence presence;
};

template<typename R, typename M>
constexpr Field<R, M> required(std::string_view key, M R::*member)
{
    return { key, member, Presence::Required };
}

template<typename R, typename M>
constexpr Field<R, M> field(std::string_view key, M R::*member)
{
    return { key, member, IsOptional<M>::value ? Presence::Optional : Presence::Default };
}

template<typename R, typename... Fs>
struct RecordTable {
    std::string_view name;
    std::tuple<Fs...> fields;
    static constexpr std::size_t size = sizeof...(Fs);
};

template<typename R, typename... Ms>
constexpr RecordTable<R, Field<R, Ms>...> record(std::string_view name, Field<R, Ms>... fields)
{
    return { name, { fields... } };
}

template<typename T>
concept Record = requires { json_fields(Tag<T> {}); };

// How one field type is read on each path. `read(Reader&, T&)` reads the
// next value of the text (false: the reader holds the error);
// `read(Value&&, T&)` reads a buffered value.
template<typename T>
struct Codec;

template<>
struct Codec<std::string> {
    static constexpr std::string_view expected = "a string";
    static bool read(Reader& reader, std::string& out)
    {
        if (reader.peek() != Token::String)
            return reader.fail_unexpected(expected);
        return reader.read_string(out);
    }
    static Status read(Value&& value, std::string& out)
    {
        if (!value.is_string())
            return util::unexpected(invalid_type(value.describe(), expected));
        out = value.take_string();
        return {};
    }
};

template<>
struct Codec<bool> {
    static constexpr std::string_view expected = "a boolean";
    static bool read(Reader& reader, bool& out)
    {
        Token token = reader.peek();
        if (token != Token::True && token != Token::False)
            return reader.fail_unexpected(expected);
        return reader.read_bool(out);
    }
    static Status read(Value&& value, bool& out)
    {
        if (!value.is_bool())
            return util::unexpected(invalid_type(value.describe(), expected));
        out = value.as_bool();
        return {};
    }
};

// The one-word names of the integer types in read errors.
template<typename T>
inline constexpr std::string_view integer_name = std::is_signed_v<T> ? (sizeof(T) == 4 ? "i32" : "i64") : (sizeof(T) == 4 ? "u32" : "u64");

template<typename T>
concept WireInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && (sizeof(T) == 4 || sizeof(T) == 8);

template<WireInteger T>
struct Codec<T> {
    static constexpr std::string_view expected = integer_name<T>;

    // A float is the wrong type even when its value is whole; an integer
    // outside T's range is the wrong value.
    static Error error_for(Number const& number)
    {
        if (number.is_float())
            return invalid_type(number.describe(), expected);
        return invalid_value(number.describe(), expected);
    }
    static bool read(Reader& reader, T& out)
    {
        if (reader.peek() != Token::Number)
            return reader.fail_unexpected(expected);
        Number number;
        if (!reader.read_number(number))
            return false;
        if (auto v = number.to_integer<T>()) {
            out = *v;
            return true;
        }
        return reader.fail(error_for(number));
    }
    static Status read(Value&& value, T& out)
    {
        if (!value.is_number())
            return util::unexpected(invalid_type(value.describe(), expected));
        if (auto v = value.as_number().template to_integer<T>()) {
            out = *v;
            return {};
        }
        return util::unexpected(error_for(value.as_number()));
    }
};

template<typename T>
struct Codec<std::optional<T>> {
    static bool read(Reader& reader, std::optional<T>& out)
    {
        if (reader.peek() == Token::Null) {
            out.reset();
            return reader.read_null();
        }
        out.emplace();
        return Codec<T>::read(reader, *out);
    }
    static Status read(Value&& value, std::optional<T>& out)
    {
        if (value.is_null()) {
            out.reset();
            return {};
        }
        out.emplace();
        return Codec<T>::read(std::move(value), *out);
    }
};

// Reads the elements of a buffered array into a list, in order, failing at
// the first element that fails with that element's error unchanged. Room for
// min(n, 1 MiB / element size) elements is reserved up front, so an array
// that announces many elements never reserves much.
template<typename T>
Status read_elements_into(Elements&& elements, std::vector<T>& out)
{
    constexpr std::size_t reserve_limit = std::max<std::size_t>(1, (std::size_t(1) << 20) / sizeof(T));
    out.clear();
    out.reserve(std::min(elements.size(), reserve_limit));
    for (auto& element : elements) {
        out.emplace_back();
        Status status = Codec<T>::read(std::move(element), out.back());
        if (!status) {
            out.clear();
            return status;
        }
    }
    return {};
}

template<typename T>
struct Codec<std::vector<T>> {
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no element references");
    static constexpr std::string_view expected = "a sequence";
    static bool read(Reader& reader, std::vector<T>& out)
    {
        if (reader.peek() != Token::Array)
            return reader.fail_unexpected(expected);
        if (!reader.begin_array())
            return false;
        out.clear();
        // A short list grows in place. Past a few kilobytes the elements go
        // into blocks that never move, and the list is built once at the end
        // with its exact size: growing a long list of large records by
        // doubling moves each of them again and again and leaves freed
        // buffers of megabytes behind, which slows down every allocation of
        // the texts that follow.
        constexpr std::size_t direct = std::max<std::size_t>(8, 4096 / sizeof(T));
        constexpr std::size_t per_block = std::max<std::size_t>(16, 16384 / sizeof(T));
        std::vector<std::vector<T>> blocks;
        std::size_t const list_start = reader.offset();
        for (;;) {
            Step step = reader.next_element();
            if (step == Step::Failed)
                return false;
            if (step == Step::End)
                break;
            if (out.size() == direct && blocks.empty() && reader.depth() <= 2) {
                // A list at the top of the body (a page of messages, a bare
                // array of records) usually runs to its end: estimate its
                // length from the bytes its first elements took and reserve
                // once, so that nothing is moved. Over-reservation is bounded
                // by a small multiple of the text's own size.
                std::size_t used = reader.offset() - list_start;
                std::size_t rest = reader.text().size() - reader.offset();
                if (used > 0) {
                    std::size_t estimate = direct + direct * rest / used + direct;
                    std::size_t limit = (4 * reader.text().size()) / sizeof(T) + direct;
                    out.reserve(std::min(estimate, limit));
                }
            }
            std::vector<T>* target = &out;
            if (out.size() >= direct && out.size() == out.capacity()) {
                if (blocks.empty() || blocks.back().size() == per_block) {
                    blocks.emplace_back();
                    blocks.back().reserve(per_block);
                }
                target = &blocks.back();
            }
            target->emplace_back();
            if (!Codec<T>::read(reader, target->back()))
                return false;
        }
        if (blocks.empty() && out.capacity() > 2 * out.size() + direct) {
            // The estimate was far too high: the list stopped early.
            out.shrink_to_fit();
        }
        if (!blocks.empty()) {
            std::size_t total = out.size();
            for (auto const& block : blocks)
                total += block.size();
            out.reserve(total);
            for (auto& block : blocks) {
                for (auto& element : block)
                    out.push_back(std::move(element));
            }
        }
        return true;
    }
    static Status read(Value&& value, std::vector<T>& out)
    {
        if (!value.is_array())
            return util::unexpected(invalid_type(value.describe(), expected));
        return read_elements_into(std::move(value.elements()), out);
    }
};

template<>
struct Codec<JsonValue> {
    static bool read(Reader& reader, JsonValue& out) { return read_json_value(reader, out); }
    static Status read(Value&& value, JsonValue& out)
    {
        out = to_json_value(std::move(value));
        return {};
    }
};

namespace detail {

template<typename R>
inline constexpr auto table_of = json_fields(Tag<R> {});

template<typename R>
inline constexpr std::size_t field_count = std::remove_cvref_t<decltype(table_of<R>)>::size;

template<typename R, std::size_t... I>
constexpr auto make_keys(std::index_sequence<I...>)
{
    return std::array<std::string_view, sizeof...(I)> { std::get<I>(table_of<R>.fields).key... };
}

template<typename R, std::size_t... I>
constexpr auto make_required(std::index_sequence<I...>)
{
    return std::array<bool, sizeof...(I)> { (std::get<I>(table_of<R>.fields).presence == Presence::Required)... };
}

template<typename R>
inline constexpr auto keys_of = make_keys<R>(std::make_index_sequence<field_count<R>> {});

template<typename R>
inline constexpr auto required_of = make_required<R>(std::make_index_sequence<field_count<R>> {});

// Keys are matched against the text byte for byte, so a key must be plain:
// no quote, backslash or control byte, and not empty.
template<std::size_t N>
constexpr bool keys_are_plain(std::array<std::string_view, N> const& keys)
{
    for (auto key : keys) {
        if (key.empty())
            return false;
        for (char c : key) {
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
                return false;
        }
    }
    return true;
}

// The field index of a key, or the field count for an unknown key. Keys
// usually come in declaration order, so the field after the last one
// matched is tried first; any other key takes the record's perfect hash
// (json/record_keys.h).
template<typename R>
std::size_t find_key(std::string_view key, std::size_t hint)
{
    return find_in_keys<keys_of<R>>(key, hint);
}

// The same for a key that the text showed is not the one at the hint.
template<typename R>
std::size_t find_other_key(std::string_view key)
{
    return find_out_of_order<keys_of<R>>(key);
}

// The first required field at or after `from` (in declaration order) that
// is not in `seen`, or the field count.
template<typename R>
std::size_t first_missing(std::uint64_t seen, std::size_t from = 0)
{
    constexpr auto const& required = required_of<R>;
    for (std::size_t i = from; i < required.size(); ++i) {
        if (required[i] && !(seen & (std::uint64_t(1) << i)))
            return i;
    }
    return required.size();
}

template<typename R, std::size_t I>
bool read_field(Reader& reader, R& out)
{
    constexpr auto f = std::get<I>(table_of<R>.fields);
    using M = typename decltype(f)::Member;
    return Codec<M>::read(reader, out.*(f.member));
}

template<typename R, std::size_t I>
Status read_field(Value&& value, R& out)
{
    constexpr auto f = std::get<I>(table_of<R>.fields);
    using M = typename decltype(f)::Member;
    return Codec<M>::read(std::move(value), out.*(f.member));
}

template<typename R, std::size_t... I>
bool read_field_at(Reader& reader, R& out, std::size_t index, std::index_sequence<I...>)
{
    // A table rather than a chain of tests: keys in any order cost one
    // indirect call.
    if constexpr (sizeof...(I) == 0) {
        return false;
    } else {
        using FieldReader = bool (*)(Reader&, R&);
        static constexpr FieldReader fields[] = { &read_field<R, I>... };
        return fields[index](reader, out);
    }
}

template<typename R, std::size_t... I>
Status read_field_at(Value&& value, R& out, std::size_t index, std::index_sequence<I...>)
{
    Status status;
    (void)((index == I ? (status = read_field<R, I>(std::move(value), out), true) : false) || ...);
    return status;
}

template<typename R>
std::string record_type_text()
{
    return type_text(table_of<R>.name);
}

template<typename R>
std::string record_length_text()
{
    return length_text(table_of<R>.name, field_count<R>);
}

}

// Text path: reads one record at the reader's position.
template<Record R>
bool read_record(Reader& reader, R& out)
{
    constexpr std::size_t count = detail::field_count<R>;
    static_assert(count <= 64, "a record has at most 64 fields");
    static_assert(detail::keys_are_plain(detail::keys_of<R>), "record keys must be plain, non-empty texts");
    constexpr auto indices = std::make_index_sequence<count> {};

    Token token = reader.peek();
    if (token == Token::Object) {
        if (!reader.begin_object())
            return false;
        std::uint64_t seen = 0;
        std::size_t hint = 0;
        std::string_view key;
        for (;;) {
            std::string_view expected = hint < count ? detail::keys_of<R>[hint] : std::string_view();
            Step step = reader.next_member(key, expected);
            if (step == Step::End)
                break;
            if (step == Step::Failed)
                return false;
            std::size_t index = !expected.empty() && key.data() == expected.data() ? hint : detail::find_other_key<R>(key);
            if (index == count) {
                if (!reader.skip_value())
                    return false;
                continue;
            }
            std::uint64_t bit = std::uint64_t(1) << index;
            if (seen & bit)
                return reader.fail_at(reader.key_end(), duplicate_field(detail::keys_of<R>[index]));
            seen |= bit;
            hint = index + 1;
            if (!detail::read_field_at(reader, out, index, indices))
                return false;
        }
        std::size_t missing = detail::first_missing<R>(seen);
        if (missing != count)
            return reader.fail(missing_field(detail::keys_of<R>[missing]));
        return true;
    }
    if (token == Token::Array) {
        if (!reader.begin_array())
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            Step step = reader.next_element();
            if (step == Step::Failed)
                return false;
            if (step == Step::End) {
                std::size_t missing = detail::first_missing<R>(0, i);
                if (missing != count)
                    return reader.fail(invalid_length(missing, detail::record_length_text<R>()));
                return true;
            }
            if (!detail::read_field_at(reader, out, i, indices))
                return false;
        }
        return reader.close_array();
    }
    return reader.fail_unexpected(detail::record_type_text<R>());
}

// Value path: reads one record from the members of a buffered object, from
// the elements of a buffered array, or from a buffered value of any kind.
template<Record R>
Status read_record_members(Members&& members, R& out)
{
    constexpr std::size_t count = detail::field_count<R>;
    static_assert(count <= 64, "a record has at most 64 fields");
    std::uint64_t seen = 0;
    std::size_t hint = 0;
    for (auto& member : members) {
        std::size_t index = detail::find_key<R>(member.key.view(), hint);
        if (index == count)
            continue;
        std::uint64_t bit = std::uint64_t(1) << index;
        if (seen & bit)
            return util::unexpected(duplicate_field(detail::keys_of<R>[index]));
        seen |= bit;
        hint = index + 1;
        Status status = detail::read_field_at(std::move(member.value), out, index, std::make_index_sequence<count> {});
        if (!status)
            return status;
    }
    std::size_t missing = detail::first_missing<R>(seen);
    if (missing != count)
        return util::unexpected(missing_field(detail::keys_of<R>[missing]));
    return {};
}

template<Record R>
Status read_record_elements(Elements&& elements, R& out)
{
    constexpr std::size_t count = detail::field_count<R>;
    std::size_t given = std::min(elements.size(), count);
    for (std::size_t i = 0; i < given; ++i) {
        Status status = detail::read_field_at(std::move(elements[i]), out, i, std::make_index_sequence<count> {});
        if (!status)
            return status;
    }
    if (elements.size() > count)
        return util::unexpected(invalid_length(elements.size(), elements_in_sequence(count)));
    std::size_t missing = detail::first_missing<R>(0, given);
    if (missing != count)
        return util::unexpected(invalid_length(missing, detail::record_length_text<R>()));
    return {};
}

template<Record R>
Status read_record(Value&& value, R& out)
{
    if (value.is_object())
        return read_record_members(std::move(value.members()), out);
    if (value.is_array())
        return read_record_elements(std::move(value.elements()), out);
    return util::unexpected(invalid_type(value.describe(), detail::record_type_text<R>()));
}

template<Record R>
struct Codec<R> {
    static bool read(Reader& reader, R& out) { return read_record(reader, out); }
    static Status read(Value&& value, R& out) { return read_record(std::move(value), out); }
};

// Reads one whole text as a T: one value, only whitespace after it. T is a
// record, a list (std::vector) of records or any other type with a Codec.
template<typename T>
util::Expected<T, Error> read_text(std::string_view text)
{
    Reader reader(text);
    T out {};
    if (!Codec<T>::read(reader, out) || !reader.finish())
        return util::unexpected(reader.take_error());
    return out;
}

// Reads a T from a buffered value, which it consumes.
template<typename T>
util::Expected<T, Error> from_value(Value value)
{
    T out {};
    Status status = Codec<T>::read(std::move(value), out);
    if (!status)
        return util::unexpected(std::move(status.error()));
    return out;
}

// Reads a record from a buffered payload: the members of an object (in
// document order, repeats kept) or the elements of an array.
template<Record R>
util::Expected<R, Error> from_members(Members members)
{
    R out {};
    Status status = read_record_members(std::move(members), out);
    if (!status)
        return util::unexpected(std::move(status.error()));
    return out;
}

template<Record R>
util::Expected<R, Error> from_elements(Elements elements)
{
    R out {};
    Status status = read_record_elements(std::move(elements), out);
    if (!status)
        return util::unexpected(std::move(status.error()));
    return out;
}

}
