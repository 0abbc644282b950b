#pragma once

// The room details: up to five sections of the open room (Tasks, Shared
// files, Members, Pinned, Search history) beside a wide conversation in the
// side panel "details", or in place of a narrow one as a page with its own
// header. Each section is switched by its own App flag.

#include "app/app.h"
#include "ui/core/ui.h"
#include "ui/kit/icon.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

// The five section flags of the App, writable.
struct DetailsFlags {
    bool& tasks;
    bool& files;
    bool& members;
    bool& pins;
    bool& search;

    bool any() const { return tasks || files || members || pins || search; }
    void clear_all() { tasks = files = members = pins = search = false; }
};
DetailsFlags details_flags(app::App& app);

// The side panel's width: wider while the Tasks section is open.
float details_panel_width(bool tasks_open);
// The narrow page's title: the first open section of Tasks, Members,
// Pinned, Shared files, else Search history.
std::string_view details_title(bool tasks, bool members, bool pins, bool files);
// The Members list's height limit: the available height less 64, within
// 120..520.
float members_max_height(float available_height);

void details_side_panel(app::App& app, Ui& ui);
void details_page(app::App& app, Ui& ui);
// Back and the title; Back clears every flag.
void details_header(Ui& ui, DetailsFlags flags);
void details_header_row(Ui& ui, DetailsFlags flags);
void details_body(app::App& app, Ui& ui);
void room_details(app::App& app, Ui& ui);

// A section's header row; true when its close control was clicked. The
// control shows only in windows at least 600 wide, and never on the narrow
// page, whose Back closes every section.
bool details_section(Ui& ui, icons::Icon icon, std::string_view title, bool show_count, std::uint64_t count,
    std::optional<std::string_view> suffix, bool narrow);

}
