/*
 * Instantiates the text readers of the preview and of the answer that nests it.
 */
#include "records/link_preview.h"
#include "records/read_paths.h"

namespace records {

template struct TextPath<LinkPreview>;
template struct TextPath<LinkPreviewAnswer>;

}
