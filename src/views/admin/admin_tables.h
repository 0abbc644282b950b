#pragma once

// The body of the admin panel's current tab: its title and then its rows
// as a table (wide) or as cards (narrow), or its empty line. The body is one
// virtual list of items (the title, a table's header band, each table row,
// each card, a group's heading), so a tab of 10,000 rows lays out only the
// items in view. Row buttons only park a pending action; the confirmation
// dialog turns it into a request.

#include "app/app.h"
#include "ui/core/virtual_list.h"
#include "views/admin/admin_model.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ui::admin {

enum class Narrow : std::uint8_t {
    No,
    Yes,
};

struct BodyOptions {
    Narrow narrow { Narrow::No };
    // The frame around the body inside the scrolling area.
    Margin margin;
    // How far the wide body is scrolled sideways.
    float side_offset { 0 };
};

struct BodyOutput {
    // The width the body needs, margins included: more than the area when
    // a table's minimum width does not fit.
    float content_width { 0 };
    VirtualListOutput list;
};

// Draws the body of app.account.admin_tab into the room left in `ui`.
BodyOutput admin_tables(app::App& app, Ui& ui, BodyOptions const& options);

// The scroll id of a tab's body in one layout: each tab keeps its own
// position, and the two layouts keep theirs apart.
Id body_scroll_id(app::AdminTab tab, Narrow narrow);

// One tab's items after its title. The body adds the spaces above and
// below and the title; a tab gives the rest.
class TabItems {
public:
    virtual ~TabItems() = default;
    virtual void title(Ui& ui) = 0;
    virtual std::size_t count() const = 0;
    virtual RowId row_id(std::size_t item) const = 0;
    virtual void draw(Ui& ui, std::size_t item) = 0;
    // The least width of the items (a table's minimum), 0 for any.
    virtual float min_width(float room) const = 0;
};

struct TabContext {
    app::App& app;
    AdminModel const& model;
    Narrow narrow;
};

// A tab whose rows and cards park at most one action a frame, in `chosen`.
class ActionTabItems : public TabItems {
public:
    explicit ActionTabItems(TabContext const& context)
        : m_context(context)
    {
    }

    std::optional<app::PendingAdminAction> chosen;

protected:
    TabContext m_context;
};

}
