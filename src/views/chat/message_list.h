#pragma once

// The scrolling column of the open conversation: follows the newest message,
// keeps still while older pages arrive above, loads older history near the
// top, brings a jump target into view and offers the new-messages pill.
// Declared with the conversation layout's other parts in chat_slots.h.

#include "views/chat/chat_slots.h"
