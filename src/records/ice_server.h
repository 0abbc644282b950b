#pragma once

// One server that voice calls may use to connect.

#include "records/reader.h"

#include <iosfwd>
#include <string>
#include <vector>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct IceServer;
}

namespace json {

template<>
struct Codec<records::IceServer> : records::TextPath<records::IceServer> { };

}

namespace records {

// `credential` is issued by the service at run time for the relay; like the
// session token it is never printed.
struct IceServer {
    std::vector<std::string> urls;
    std::string username;
    std::string credential;

    static Result<IceServer> from_json_text(std::string_view text) { return json::read_text<IceServer>(text); }

    friend bool operator==(IceServer const&, IceServer const&) = default;
};

constexpr auto json_fields(json::Tag<IceServer>)
{
    return json::record("IceServer",
        json::required("urls", &IceServer::urls),
        json::field("username", &IceServer::username),
        json::field("credential", &IceServer::credential));
}

// Shows the URLs and the user name, with the credential replaced.
void PrintTo(IceServer const& server, std::ostream* out);

}
