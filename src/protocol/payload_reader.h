#pragma once

// The payload readers of the kinds with fields, one per kind, on two roads.
// The frame reader (deserialize.cpp) only sees these declarations; each
// area's reading unit defines the readers of its kinds, so the field tables
// of one area are compiled once, in one place.

#include "json/error.h"
#include "json/reader.h"
#include "json/value.h"
#include "protocol/server_message.h"
#include "util/expected.h"

#include <optional>

namespace protocol::detail {

// Reads a buffered payload: the frame object's members other than "type",
// in document order with repeats kept, as a buffered object; or the frame
// array's elements after the kind's name, as a buffered array. The payload
// is consumed whatever the outcome; errors carry no position. This reader
// decides every failure.
template<typename Kind>
util::Expected<ServerMessage, json::Error> read_fields(json::Value&& payload);

// Where the frame object's "type" member stands when its payload is read
// straight from the text.
enum class TagPlace {
    // Already read: any further "type" member is a repeat.
    Read,
    // Still ahead among the payload's members: the first "type" member is
    // the kind's name, checked against the kind found beforehand, and a
    // second one is a repeat.
    Ahead,
};

// Reads the payload straight from the text: the reader stands inside the
// frame object, after its "type" member or at its first member (see
// TagPlace), and the rest of the object's members are the payload. Puts the
// message into `out` and gives true, having consumed the closing brace; or
// gives false for anything it does not read as a whole (a second "type"
// member included), and the caller then reads the frame again through the
// buffered road, which words the error.
template<typename Kind>
bool stream_fields(json::Reader& reader, ServerMessage& out, TagPlace place);

// Reads the kind's name where the payload's members hold it (TagPlace::
// Ahead): it must name the kind found beforehand.
bool read_tag_in_place(json::Reader& reader, std::size_t kind);

// The frame reader that buffers the whole frame before it reads the
// payload. deserialize gives exactly what this gives; it only takes the
// shorter road first where it can. Tests and the fuzz target compare the
// two.
util::Expected<ServerMessage, json::Error> deserialize_buffered(std::string_view text);

// The short road alone: the message of an object frame read straight from
// the text, with "type" anywhere in it, or nothing where that road gives
// up. Tests check that well-formed object frames never need the buffered
// road.
std::optional<ServerMessage> read_straight(std::string_view text);

}
