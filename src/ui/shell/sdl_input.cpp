/*
 * Turns one SDL event at a time into material for the next frame: translate_event appends input
 * events and dropped files to the caller's vectors and changes flags in WindowState, with three
 * small mappers converting keys, modifiers and buttons. Its result says whether the event calls
 * for a frame. Events that name another window are turned away, except quit and drop events, which
 * are taken without that check. Strings that SDL allocated for an event are freed here.
 */
#include "ui/shell/sdl_input.h"

namespace ui::shell {

Key key_from_sdl(SDL_Keycode key)
{
    // The three range mappings need the Key enumerators to run in the same unbroken order as SDL's
    // keycodes: SDLK_c is SDLK_a + 2 and so becomes Key::A + 2.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_INSERT:
        return Key::Insert;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_LEFT:
        return Key::ArrowLeft;
    case SDLK_RIGHT:
        return Key::ArrowRight;
    case SDLK_UP:
        return Key::ArrowUp;
    case SDLK_DOWN:
        return Key::ArrowDown;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_AC_BACK:
        return Key::Back;
    default:
        return Key::Unknown;
    }
}

Modifiers modifiers_from_sdl(Uint16 mod)
{
    Modifiers m;
    m.alt = (mod & KMOD_ALT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.shift = (mod & KMOD_SHIFT) != 0;
    // The command modifier mirrors Ctrl here; the paste shortcut in translate_event tests command,
    // so it answers to Ctrl+V.
    m.command = m.ctrl;
    return m;
}

std::optional<PointerButton> button_from_sdl(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return PointerButton::Primary;
    case SDL_BUTTON_RIGHT:
        return PointerButton::Secondary;
    case SDL_BUTTON_MIDDLE:
        return PointerButton::Middle;
    case SDL_BUTTON_X1:
        return PointerButton::Extra1;
    case SDL_BUTTON_X2:
        return PointerButton::Extra2;
    // Buttons beyond the fifth have no counterpart; translate_event then appends nothing and asks
    // for no frame.
    default:
        return std::nullopt;
    }
}

bool translate_event(SDL_Event const& e, uint32_t window_id, std::vector<Event>& events, std::vector<DroppedFile>& dropped, WindowState& window)
{
    switch (e.type) {
    // A quit event carries no window id. It becomes a close request like that of the window's
    // close button, so the application can still cancel it.
    case SDL_QUIT:
        window.close_requested = true;
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.windowID != window_id)
            return false;
        events.push_back(event::PointerMoved { { static_cast<float>(e.motion.x), static_cast<float>(e.motion.y) } });
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.windowID != window_id)
            return false;
        auto button = button_from_sdl(e.button.button);
        if (!button)
            return false;
        bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
        Vec2 pos { static_cast<float>(e.button.x), static_cast<float>(e.button.y) };
        events.push_back(event::PointerButtonEvent { pos, *button, pressed, modifiers_from_sdl(SDL_GetModState()) });
        // The mouse's back button works like the keyboard's.
        if (*button == PointerButton::Extra1)
            events.push_back(event::KeyEvent { Key::Back, pressed, false, modifiers_from_sdl(SDL_GetModState()) });
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.windowID != window_id)
            return false;
        float dx = e.wheel.preciseX;
        float dy = e.wheel.preciseY;
        // With the flipped direction SDL reports both axes with the opposite sign, so they are
        // turned back before scaling.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        // Only the horizontal axis changes sign: one notch to the right (dx = 1) gives -48 points,
        // one notch up (dy = 1) gives +48. Fractions from smooth wheels scale the same way.
        events.push_back(event::Scroll { { -dx * wheel_notch_points, dy * wheel_notch_points }, modifiers_from_sdl(SDL_GetModState()) });
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.windowID != window_id)
            return false;
        Key key = key_from_sdl(e.key.keysym.sym);
        // The modifiers come from the event itself, as they stood at the key press, whereas
        // SDL_GetModState could already reflect later keys in the queue.
        Modifiers m = modifiers_from_sdl(e.key.keysym.mod);
        bool pressed = e.type == SDL_KEYDOWN;
        events.push_back(event::KeyEvent { key, pressed, e.key.repeat != 0, m });
        // The clipboard's text travels with the paste shortcut, so that a
        // view can remove it before a text field takes it.
        if (pressed && key == Key::V && m.command && !m.alt) {
            if (SDL_HasClipboardText()) {
                char* text = SDL_GetClipboardText();
                if (text && *text)
                    events.push_back(event::Paste { text });
                // SDL allocates the clipboard string for the caller, so it is released even when
                // it was empty and no Paste was appended.
                SDL_free(text);
            }
        }
        return true;
    }
    case SDL_TEXTINPUT:
        if (e.text.windowID != window_id)
            return false;
        events.push_back(event::Text { e.text.text });
        return true;
    case SDL_TEXTEDITING:
        if (e.edit.windowID != window_id)
            return false;
        // SDL signals the end of an input method's composition with an empty editing text.
        if (e.edit.text[0] == 0)
            events.push_back(event::CompositionEnd {});
        else
            events.push_back(event::CompositionUpdate { e.edit.text });
        return true;
    case SDL_TEXTEDITING_EXT:
        // The extended event owns a heap string that the receiver must free, so each way out of
        // this case frees it, also when the event belongs to another window.
        if (e.editExt.windowID != window_id) {
            SDL_free(e.editExt.text);
            return false;
        }
        if (!e.editExt.text || e.editExt.text[0] == 0)
            events.push_back(event::CompositionEnd {});
        else
            events.push_back(event::CompositionUpdate { e.editExt.text });
        SDL_free(e.editExt.text);
        return true;
    case SDL_DROPFILE:
        // The file name may be null, in which case no entry is added but a frame is still drawn.
        if (e.drop.file) {
            dropped.push_back({ e.drop.file });
            SDL_free(e.drop.file);
        }
        return true;
    // Dropped text is not used, but its string belongs to the receiver all the same.
    case SDL_DROPTEXT:
        SDL_free(e.drop.file);
        return false;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != window_id)
            return false;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            window.focused = true;
            events.push_back(event::WindowFocused { true });
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            window.focused = false;
            events.push_back(event::WindowFocused { false });
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            window.minimized = true;
            return true;
        // Maximising can bring a window straight back from the minimised state, so it clears the
        // flag just as restoring does.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            window.minimized = false;
            return true;
        case SDL_WINDOWEVENT_SHOWN:
            window.visible = true;
            return true;
        case SDL_WINDOWEVENT_HIDDEN:
            window.visible = false;
            return true;
        case SDL_WINDOWEVENT_LEAVE:
            events.push_back(event::PointerGone {});
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            window.close_requested = true;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            window.resized = true;
            return true;
        // These change no state; the return value alone gets a frame drawn.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_ENTER:
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

}
