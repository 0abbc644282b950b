#pragma once

// What a reading unit of one area needs to define its kinds' payload
// readers: the record engine, which reads a payload exactly like a record
// (object form with keys in any order, array form in declaration order),
// and the definitions of read_fields and stream_fields. A kind's field
// table names the record "variant ServerMessage::{kind}", which makes its
// type text "struct variant ServerMessage::{kind}" and its length text
// "struct variant ServerMessage::{kind} with N elements", the texts its
// errors need.

#include "json/record.h"
#include "protocol/payload_reader.h"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace protocol::detail {

template<typename Kind>
util::Expected<ServerMessage, json::Error> read_fields(json::Value&& payload)
{
    static_assert(json::Record<Kind>, "a kind with fields needs a field table");
    ServerMessage message(std::in_place_type<Kind>);
    json::Status status = json::read_record(std::move(payload), std::get<Kind>(message));
    if (!status)
        return util::unexpected(std::move(status.error()));
    return message;
}

// Whether a field type has a road straight from the text through its codec.
// Some records are only ever read from live-session payloads, so their
// codecs offer the value road alone; their field tables are still there and
// are read from the text by the record engine directly.
template<typename M>
concept TextCodec = requires(json::Reader& reader, M& out) { json::Codec<M>::read(reader, out); };

template<typename M>
struct IsList : std::false_type { };
template<typename T>
struct IsList<std::vector<T>> : std::true_type { };

template<typename M>
bool stream_member(json::Reader& reader, M& out)
{
    if constexpr (TextCodec<M> && !IsList<M>::value && !json::IsOptional<M>::value) {
        return json::Codec<M>::read(reader, out);
    } else if constexpr (json::IsOptional<M>::value) {
        if (reader.peek() == json::Token::Null) {
            out.reset();
            return reader.read_null();
        }
        return stream_member(reader, out.emplace());
    } else if constexpr (IsList<M>::value) {
        if (reader.peek() != json::Token::Array || !reader.begin_array())
            return false;
        out.clear();
        for (;;) {
            json::Step step = reader.next_element();
            if (step == json::Step::End)
                return true;
            if (step == json::Step::Failed || !stream_member(reader, out.emplace_back()))
                return false;
        }
    } else {
        static_assert(json::Record<M>, "a field type with neither a text codec nor a field table");
        return json::read_record(reader, out);
    }
}

template<typename Kind, std::size_t I>
bool stream_field(json::Reader& reader, Kind& out)
{
    constexpr auto field = std::get<I>(json::detail::table_of<Kind>.fields);
    return stream_member(reader, out.*(field.member));
}

template<typename Kind, std::size_t... I>
bool stream_field_at(json::Reader& reader, Kind& out, std::size_t index, std::index_sequence<I...>)
{
    using FieldStreamer = bool (*)(json::Reader&, Kind&);
    static constexpr FieldStreamer fields[] = { &stream_field<Kind, I>... };
    return fields[index](reader, out);
}

template<typename Kind, typename Message>
struct IndexIn;
template<typename Kind, typename... Kinds>
struct IndexIn<Kind, std::variant<Kinds...>> {
    static constexpr std::size_t value = [] {
        std::size_t i = 0;
        (void)((std::is_same_v<Kind, Kinds> ? false : (++i, true)) && ...);
        return i;
    }();
};

template<typename Kind>
inline constexpr std::size_t server_index = IndexIn<Kind, ServerMessage>::value;

// The payload's members never include "type", which names the kind.
template<typename Kind>
constexpr bool no_type_field()
{
    for (auto key : json::detail::keys_of<Kind>) {
        if (key == "type")
            return false;
    }
    return true;
}

// The object form of the buffered road, member by member from the text.
// Every rule that can refuse a payload only makes this give up; then the
// buffered road reads the frame and decides.
template<typename Kind>
bool stream_fields(json::Reader& reader, ServerMessage& message, TagPlace place)
{
    constexpr std::size_t count = json::detail::field_count<Kind>;
    static_assert(no_type_field<Kind>(), "a kind's field named \"type\" would hide its name");
    Kind& out = message.emplace<Kind>();
    bool tag_ahead = place == TagPlace::Ahead;
    std::uint64_t seen = 0;
    std::size_t hint = 0;
    std::string_view key;
    for (;;) {
        std::string_view expected = hint < count ? json::detail::keys_of<Kind>[hint] : std::string_view();
        json::Step step = reader.next_member(key, expected);
        if (step == json::Step::End)
            break;
        if (step == json::Step::Failed)
            return false;
        std::size_t index = !expected.empty() && key.data() == expected.data() ? hint : json::detail::find_other_key<Kind>(key);
        if (index == count) {
            if (key == "type") {
                if (!tag_ahead || !read_tag_in_place(reader, server_index<Kind>))
                    return false;
                tag_ahead = false;
                continue;
            }
            if (!reader.skip_value())
                return false;
            continue;
        }
        std::uint64_t bit = std::uint64_t(1) << index;
        if (seen & bit)
            return false;
        seen |= bit;
        hint = index + 1;
        if (!stream_field_at(reader, out, index, std::make_index_sequence<count> {}))
            return false;
    }
    return !tag_ahead && json::detail::first_missing<Kind>(seen) == count;
}

}

// Each area's unit instantiates both roads of its kinds with this.
#define PROTOCOL_PAYLOAD_READERS(Kind)                                                                             \
    template util::Expected<ServerMessage, json::Error> read_fields<server::Kind>(json::Value&&); \
    template bool stream_fields<server::Kind>(json::Reader&, ServerMessage&, TagPlace)
