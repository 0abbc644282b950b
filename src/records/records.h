#pragma once

// Every record of the service in one include.

#include "records/account.h"
#include "records/attachment.h"
#include "records/conversation.h"
#include "records/emoji.h"
#include "records/file_name.h"
#include "records/ice_server.h"
#include "records/link_preview.h"
#include "records/list.h"
#include "records/message_entry.h"
#include "records/people.h"
#include "records/reply.h"
#include "records/room_info.h"
#include "records/task.h"
