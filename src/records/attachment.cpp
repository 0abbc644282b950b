/*
 * Instantiates the attachment records' read paths and reduces a shared room file to an attachment.
 */
#include "records/attachment.h"
#include "records/read_paths.h"

namespace records {

template struct TextPath<FileRef>;
template struct ValuePath<FileRef>;
// No ValuePath here: RoomFile's Codec derives from TextPath alone.
template struct TextPath<RoomFile>;
template struct TextPath<ReplyRef>;
template struct ValuePath<ReplyRef>;
template struct TextPath<Reaction>;
template struct ValuePath<Reaction>;

FileRef to_file_ref(RoomFile const& file)
{
    // Drops uploader and created_at; an absent width or height stays none.
    return FileRef {
        .id = file.id,
        .filename = file.filename,
        .mime = file.mime,
        .size = file.size,
        .width = file.width,
        .height = file.height,
    };
}

}
