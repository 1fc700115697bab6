// query_commands.h: the lookups of the qvx tool, one function per command.
//
// Each takes an open index and the command's words (as typed, at least as
// many as main's table asks for) and returns the answer both as text lines
// and as JSON (query_session.h prints one of them). The library decides
// whether a text names a ZIP code, a state or a city; a text it refuses
// gives its code (101 to 103) and exit status 2. Arguments are echoed in
// their canonical form: five-digit ZIP codes, upper-case cities, state codes.
// Lists come sorted in byte order.
#ifndef QVX_TOOL_QUERY_QUERY_COMMANDS_H
#define QVX_TOOL_QUERY_QUERY_COMMANDS_H

#include <string>
#include <vector>

#include "query/query_session.h"

namespace qvxtool {

using Words = std::vector<std::string>;

Answer zipQuery(OpenIndex& index, const Words& words);        // qvx zip ZIP [PLUS4]
Answer cityQuery(OpenIndex& index, const Words& words);       // qvx city CITY... STATE
Answer stateQuery(OpenIndex& index, const Words& words);      // qvx state STATE
Answer citiesQuery(OpenIndex& index, const Words& words);     // qvx cities STATE
Answer statesOfQuery(OpenIndex& index, const Words& words);   // qvx states-of CITY
Answer statesQuery(OpenIndex& index);                         // qvx states
Answer stateNameQuery(OpenIndex& index, const Words& words);  // qvx state-name CODE
Answer stateCodeQuery(OpenIndex& index, const Words& words);  // qvx state-code NAME

}  // namespace qvxtool

#endif  // QVX_TOOL_QUERY_QUERY_COMMANDS_H
