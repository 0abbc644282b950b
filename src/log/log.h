#pragma once

// One logger per module target ("moravine_core::net", ...). The filter comes
// from MORAVINE_LOG, for example "info" or "warn,moravine_core::net=debug":
// a comma-separated list of a default level and target=level pairs, where a
// target also covers the targets below it ("moravine_core::call" covers
// "moravine_core::call::engine"). MORAVINE_LOG_STYLE picks colour: "auto"
// (the default), "always" or "never".
//
// Never pass a token, password, Authorization header or message body to a log
// call.

#include <spdlog/spdlog.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logging {

inline constexpr std::string_view app = "moravine_core::app";
inline constexpr std::string_view net = "moravine_core::net";
inline constexpr std::string_view single = "moravine_core::single";
inline constexpr std::string_view win = "moravine_core::win";
inline constexpr std::string_view tray = "moravine_core::tray";
inline constexpr std::string_view notify = "moravine_core::notify";
inline constexpr std::string_view token_store = "moravine_core::config::token_store";
inline constexpr std::string_view config = "moravine_core::config";
inline constexpr std::string_view oauth = "moravine_core::oauth";
inline constexpr std::string_view ui = "moravine_core::ui";
inline constexpr std::string_view call = "moravine_core::call";
inline constexpr std::string_view call_engine = "moravine_core::call::engine";
inline constexpr std::string_view call_audio = "moravine_core::call::audio::imp";

enum class ColorStyle {
    Auto,
    Always,
    Never,
};

struct FilterRule {
    std::string target; // Empty for the default level.
    spdlog::level::level_enum level;
};

struct Filter {
    spdlog::level::level_enum default_level { spdlog::level::info };
    std::vector<FilterRule> rules;

    // The level for a target: the longest matching target rule, else the default.
    spdlog::level::level_enum level_for(std::string_view target) const;
};

// Parses a filter text. Unknown levels and empty items are skipped, so a typo
// in the environment never silences the whole program.
Filter parse_filter(std::string_view text);
ColorStyle parse_style(std::string_view text);

// Reads MORAVINE_LOG and MORAVINE_LOG_STYLE; call once at start. Loggers made
// before it are updated.
void init_from_environment();
void init(Filter filter, ColorStyle style);

// The logger of a target, created on first use with the configured level.
spdlog::logger& logger(std::string_view target);

}
