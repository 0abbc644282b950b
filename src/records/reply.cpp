/*
 * Instantiates the text read path for the reply records here, once for each page type, so the
 * template's members are generated in this source file.
 */
#include "records/reply.h"
#include "records/read_paths.h"

namespace records {

template struct TextPath<Created>;
template struct TextPath<Outcome>;
template struct TextPath<Set>;
template struct TextPath<IceServersAnswer>;
template struct TextPath<Avail>;
template struct TextPath<Page<ChatEntry>>;
template struct TextPath<Page<PmEntry>>;
template struct TextPath<Summary>;
template struct TextPath<InviteResult>;
template struct TextPath<ErrorAnswer>;

}
