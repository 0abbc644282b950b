/*
 * Tests the length first and then every byte, so a name holding any byte of a multi-byte UTF-8
 * character is refused.
 */
#include "util/username.h"

namespace util {

bool is_valid_username(std::string_view username)
{
    if (username.size() < 3 || username.size() > 24)
        return false;
    for (char c : username) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

}
