/*
 * Instantiates both read paths for each record, since BothPaths inherits from the two.
 */
#include "records/message_entry.h"
#include "records/read_paths.h"

namespace records {

template struct TextPath<ChatEntry>;
template struct ValuePath<ChatEntry>;
template struct TextPath<PmEntry>;
template struct ValuePath<PmEntry>;

}
