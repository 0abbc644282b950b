#pragma once

// The definitions behind TextPath and ValuePath. Only the record sources
// include this, each instantiating the paths of its own records, so that the
// record engine is expanded once per record rather than in every user.

#include "records/reader.h"

namespace records {

template<typename R>
bool TextPath<R>::read(json::Reader& reader, R& out)
{
    return json::read_record(reader, out);
}

template<typename R>
json::Status ValuePath<R>::read(json::Value&& value, R& out)
{
    return json::read_record(std::move(value), out);
}

}
