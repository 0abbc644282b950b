/*
 * Instantiates both read paths, from text and from a parsed value, for the task records.
 */
#include "records/task.h"
#include "records/read_paths.h"

namespace records {

template struct TextPath<TaskItem>;
template struct ValuePath<TaskItem>;
template struct TextPath<TaskList>;
template struct ValuePath<TaskList>;
template struct TextPath<TaskComment>;
template struct ValuePath<TaskComment>;

}
