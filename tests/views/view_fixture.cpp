/*
 * Drives an App without a window as a user would: input goes to the screen harness, frames are
 * drawn, and what they painted can be looked up. Each frame goes through draw(), which runs the
 * current view on the App. Successful input ends in settle_input(), so a test sees the state after
 * the follow-up frames. The two free functions put an App's account into a known signed-in or
 * signed-out state.
 */
#include "views/view_fixture.h"

#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "views/root/root.h"

namespace views_test {

ViewFixture::ViewFixture(ui::Vec2 size, std::string_view theme)
    : m_screen(size)
{
    m_app = app::App::create(fakes.services());
    ui::theme::install_fonts(m_screen.ctx());
    ui::theme::apply_theme(m_screen.ctx(), theme);
    m_app->theme = std::string(theme);
    m_view = [](app::App& app, ui::Ui& ui) { ui::draw_root(app, ui); };
    // The harness's own calls (hover, shows, ...) draw the same view.
    m_screen.show(draw());
}

ui::testkit::Harness::Draw ViewFixture::draw()
{
    return [this](ui::Ui& ui) {
        // Set before the view runs, so that it reads the same time as the input.
        fakes.gui->time = m_screen.ctx().time();
        m_view(*m_app, ui);
    };
}

ui::FrameOutput const& ViewFixture::frame() { return m_screen.frame(draw()); }

void ViewFixture::frames(int count) { m_screen.frames(count, draw()); }

bool ViewFixture::click(std::string_view label)
{
    // Labels and ids are found in what was painted, so a fresh screen needs one frame first.
    if (m_screen.ctx().frame_number() == 0)
        frame();
    if (!m_screen.click(label, draw()))
        return false;
    settle_input();
    return true;
}

bool ViewFixture::click_id(std::string_view id)
{
    if (m_screen.ctx().frame_number() == 0)
        frame();
    if (!m_screen.click_id(id, draw()))
        return false;
    settle_input();
    return true;
}

void ViewFixture::settle_input()
{
    // A repaint_after above zero can wait. The limit of three stops a view that always asks for
    // another frame at once.
    for (int i = 0; i < 3 && m_screen.last_output().repaint_after <= 0; ++i)
        frame();
}

std::optional<ui::Color> ViewFixture::colour_of(std::string_view text) const
{
    auto texts = m_screen.texts();
    // Searched from the end, so the text painted last wins when it shows twice.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        if (it->text == text)
            return it->color;
    }
    return std::nullopt;
}

void ViewFixture::type(std::string text)
{
    m_screen.type_text(std::move(text));
    frame();
    settle_input();
}

void ViewFixture::press(ui::Key key, ui::Modifiers modifiers)
{
    // Press and release are both queued before the frame, so no key stays held.
    m_screen.key(key, modifiers);
    m_screen.key_up(key, modifiers);
    frame();
    settle_input();
}

bool ViewFixture::fill(std::string_view field_id, std::string text)
{
    if (!click_id(field_id))
        return false;
    type(std::move(text));
    return true;
}

void signed_out(app::App& app)
{
    app.account.restoring_session = false;
    app.account.auth_busy = false;
    app.stored_token.reset();
}

void signed_in(app::App& app)
{
    signed_out(app);
    app.account.token = "token-1";
    records::UserInfo me;
    me.id = 1;
    me.name = "Alice";
    me.username = "alice";
    me.email = "alice@example.test";
    app.account.me = me;
    app.account.my_key = "db-1";
    app.account.connection_state = app::ConnectionState::Connected;
}

}
