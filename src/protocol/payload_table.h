#pragma once

// What a reading unit of one area needs to define its kinds' payload
// readers: the record engine, which reads a payload exactly like a record
// (object form with keys in any order, array form in declaration order),
// and the definition of read_fields. A kind's field table names the record
// "variant ServerMessage::{kind}", which makes its type text "struct variant
// ServerMessage::{kind}" and its length text "struct variant
// ServerMessage::{kind} with N elements", the texts its errors need.

#include "json/record.h"
#include "protocol/payload_reader.h"

#include <utility>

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

}
