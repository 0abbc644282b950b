#pragma once

// The contact requests dialog's answer: one per frame, the last click
// wins. The content is `ui::contact_requests_dialog` (dialog_slots.h).

#include <cstdint>

namespace ui {

enum class RequestAnswerKind : std::uint8_t {
    Accept,
    Decline,
};

struct RequestAnswer {
    // The contact row's id.
    std::int32_t contact_id { 0 };
    RequestAnswerKind kind { RequestAnswerKind::Accept };
};

// The room the name line of a row leaves for the two buttons.
inline constexpr float request_buttons_room = 80;

}
