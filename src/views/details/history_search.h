#pragma once

// The Search history section's body: the search field, the request for
// each new query of two characters or more, the hints and the hits. A
// click on a hit returns its message id, which the section jumps to.

#include "app/app.h"
#include "app/timeline.h"
#include "ui/core/ui.h"

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// What shows under the field for the trimmed query `q`.
enum class HistoryShows : std::uint8_t {
    // Fewer than 2 characters: "Type at least 2 characters…".
    TooShort,
    // The stored hits (even while they answer an earlier query).
    Hits,
    // The answer to `q` came without hits: "No matching messages.".
    NoMatch,
    // The answer is still on its way.
    Nothing,
};
HistoryShows history_shows(std::string_view q, bool have_hits, std::string_view hits_query);

// The query to send for the field's text, or none: the trimmed text when
// it has 2 characters or more and differs from the one sent last.
std::optional<std::string> history_query_to_send(std::string_view field_text, std::string_view last_sent);

// The field, the request and the results; returns the clicked hit's id.
std::optional<std::string> history_search(app::App& app, Ui& ui);
// The hits in the scroll area "hits", which takes the height left.
std::optional<std::string> history_search_results(app::Timeline const& hits, app::App& app, Ui& ui);
void history_search_hint(Ui& ui, std::string_view text);

}
