#pragma once

// The reply draft of the composer as the reply reference a message carries.

#include "app/view_state.h"
#include "records/attachment.h"

namespace app {

inline records::ReplyRef reply_ref_of(ReplyDraft draft)
{
    return { std::move(draft.id), std::move(draft.sender_name), std::move(draft.excerpt) };
}

}
