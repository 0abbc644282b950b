/*
 * Instantiates the record's text reader and prints a server without its credential.
 */
#include "records/ice_server.h"
#include "records/read_paths.h"

#include <ostream>

namespace records {

template struct TextPath<IceServer>;

void PrintTo(IceServer const& server, std::ostream* out)
{
    *out << "IceServer { urls: [";
    // The separator goes before each URL but the first, so no URLs print as "[]".
    for (std::size_t i = 0; i < server.urls.size(); ++i)
        *out << (i == 0 ? "" : ", ") << server.urls[i];
    *out << "], username: " << server.username << ", credential: <redacted> }";
}

}
