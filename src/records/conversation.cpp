/*
 * Instantiates the value path of both records; neither has a text path.
 */
#include "records/conversation.h"
#include "records/read_paths.h"

namespace records {

template struct ValuePath<UnreadPmItem>;
template struct ValuePath<ConversationSummary>;

}
