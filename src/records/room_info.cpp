/*
 * Instantiates the reader that turns JSON text into a RoomInfo.
 */
#include "records/room_info.h"
#include "records/read_paths.h"

namespace records {

template struct TextPath<RoomInfo>;

}
