/*
 * Checks that `records/records.h` is enough to compile, link and read a reply.
 */
#include "records/records.h"

#include <gtest/gtest.h>

TEST(RecordsBuild, Links)
{
    EXPECT_TRUE(records::ReplyRef::from_json_text(R"({"id":"a","sender_name":"b","excerpt":"c"})"));
}
