#pragma once

// The payload readers of the kinds with fields, one per kind. The frame
// reader (deserialize.cpp) only sees this declaration; each area's reading
// unit defines the readers of its kinds, so the field tables of one area are
// compiled once, in one place.

#include "json/error.h"
#include "json/value.h"
#include "protocol/server_message.h"
#include "util/expected.h"

namespace protocol::detail {

// Reads a payload: the frame object's members other than "type", in
// document order with repeats kept, as a buffered object; or the frame
// array's elements after the kind's name, as a buffered array. The payload
// is consumed whatever the outcome; errors carry no position.
template<typename Kind>
util::Expected<ServerMessage, json::Error> read_fields(json::Value&& payload);

}
