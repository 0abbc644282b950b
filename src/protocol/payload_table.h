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

// The object form of the buffered road, member by member from the text.
// Every rule that can refuse a payload only makes this give up; then the
// buffered road reads the frame and decides.
template<typename Kind>
bool stream_fields(json::Reader& reader, ServerMessage& message)
{
    constexpr std::size_t count = json::detail::field_count<Kind>;
    Kind& out = message.emplace<Kind>();
    std::uint64_t seen = 0;
    std::size_t hint = 0;
    std::string_view key;
    for (;;) {
        json::Step step = reader.next_member(key);
        if (step == json::Step::End)
            break;
        if (step == json::Step::Failed || key == "type")
            return false;
        std::size_t index = json::detail::find_key<Kind>(key, hint);
        if (index == count) {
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
    return json::detail::first_missing<Kind>(seen) == count;
}

}

// Each area's unit instantiates both roads of its kinds with this.
#define PROTOCOL_PAYLOAD_READERS(Kind)                                                                             \
    template util::Expected<ServerMessage, json::Error> read_fields<server::Kind>(json::Value&&); \
    template bool stream_fields<server::Kind>(json::Reader&, ServerMessage&)
