#pragma once

// What every record reader of this module returns, and the two read paths
// that a record can offer to the JSON record engine.
//
// Each record header declares its field table (json_fields, found by the
// engine through argument-dependent lookup) and then specialises
// json::Codec for the record with exactly the paths the record has: a
// record read only from live-session payloads has no text reader, and one
// read only from REST bodies has no value reader, so using the missing path
// anywhere (also as a field or list element of another record) fails to
// compile. The paths themselves are defined once, out of line, in the
// record's source file.

#include "json/error.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/value.h"
#include "util/expected.h"

#include <string_view>

namespace records {

template<typename T>
using Result = util::Expected<T, json::Error>;

// The text path: reads one record at the reader's position.
template<typename R>
struct TextPath {
    static bool read(json::Reader& reader, R& out);
};

// The value path: reads one record from a buffered value, consuming it.
template<typename R>
struct ValuePath {
    static json::Status read(json::Value&& value, R& out);
};

template<typename R>
struct BothPaths
    : TextPath<R>
    , ValuePath<R> {
    using TextPath<R>::read;
    using ValuePath<R>::read;
};

}
