#pragma once

// Cutting a message's plain text into runs: links first, then mentions of
// the given names and emoji in the text between the links. Pure functions;
// malformed UTF-8 is kept byte for byte in text runs.

#include "ui/rich/run.h"

#include <span>
#include <string>
#include <string_view>

namespace rich {

Runs split_runs(std::string_view text, std::span<std::string const> names, std::string_view own_name);

// Appends the runs of text that holds no link.
void split_mentions(std::string_view text, std::span<std::string const> names, std::string_view own_name, Runs& runs);

// Appends the Text and Emoji runs of text that holds neither link nor
// mention; previews use it alone.
void split_emoji(std::string_view text, Runs& runs);

}
