// info_command.h: `qvx info`, what an index file holds.
#ifndef QVX_TOOL_INFO_INFO_COMMAND_H
#define QVX_TOOL_INFO_INFO_COMMAND_H

#include "query/query_session.h"

namespace qvxtool {

// The data date (from the converter), the record count and size of every
// table, the file size and the model size (from the file's header).
Answer infoQuery(OpenIndex& index);

}  // namespace qvxtool

#endif  // QVX_TOOL_INFO_INFO_COMMAND_H
