#pragma once

// Files copied in a file manager reach the clipboard as a list of file
// addresses, one per line. Only a text that is such a list, every line a
// local "file://" address, counts as files; any other text is text, so that
// pasting a sentence that happens to name a path never attaches that file.

#include <filesystem>
#include <string_view>
#include <vector>

namespace client {

// The local paths of a file address list; empty when the text is anything
// else. Lines starting with '#' are comments; CR LF and LF both end a line.
std::vector<std::filesystem::path> file_paths_from_uri_list(std::string_view text);

}
