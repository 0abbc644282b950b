/*
 * Fetches a user's recorded frames over the control API and flattens the reply, an array of
 * connections each with a `received` array, into one list of texts in reply order.
 */
#pragma once

// The texts the stand-in service received on a user's live sessions, from
// its record of the frames.

#include "json/json_value.h"
#include "support/test_service.h"

#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::string> received_texts(TestService const& service, std::string const& user_key)
{
    std::vector<std::string> out;
    auto value = json::parse_json_value(service.recorded_frames(user_key).body);
    // A reply that does not parse to an array gives an empty list, the same as no texts received.
    if (!value || value->kind() != json::JsonValue::Kind::Array)
        return out;
    for (auto const& connection : value->as_array()) {
        auto const* received = connection.find("received");
        if (!received || received->kind() != json::JsonValue::Kind::Array)
            continue;
        for (auto const& entry : received->as_array()) {
            if (auto const* text = entry.find("text"); text && text->kind() == json::JsonValue::Kind::String)
                out.push_back(text->as_string());
        }
    }
    return out;
}

}
