#pragma once

#include <string_view>

namespace util {

// The service's username rule: 3 to 24 ASCII letters, digits, '.' or '_'.
bool is_valid_username(std::string_view username);

}
