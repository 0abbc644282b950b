// Empty places of the message body for the views that do not exist yet
// (see message_extras.h).

#include "views/chat/message_extras.h"

namespace chat {


}
