#pragma once

// Everything of the JSON core in one include: the pull reader, the buffered
// value, JsonValue, the record engine with its field readers, and the
// compact writer.

#include "json/error.h"
#include "json/field_readers.h"
#include "json/json_value.h"
#include "json/number.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/value.h"
#include "json/writer.h"
