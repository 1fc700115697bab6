// query_commands.h: the lookups of the qvx tool, one function per command.
//
// Each takes an open index and the command's arguments and returns the
// answer both as text lines and as JSON (query_session.h prints one of them).
// Lists come sorted in byte order.
// Arguments that can never match are refused before the library is asked,
// with exit status 2: a ZIP code that is not five digits, a state that is
// neither a two-letter code nor a state name.
#ifndef QVX_TOOLS_QUERY_COMMANDS_H
#define QVX_TOOLS_QUERY_COMMANDS_H

#include <string>

#include "query_session.h"

namespace qvxtool {

Answer zipQuery(OpenIndex& index, const std::string& zip);                              // qvx zip
Answer cityQuery(OpenIndex& index, const std::string& city, const std::string& state);  // qvx city
Answer stateQuery(OpenIndex& index, const std::string& state);                          // qvx state
Answer citiesQuery(OpenIndex& index, const std::string& state);    // qvx cities
Answer statesOfQuery(OpenIndex& index, const std::string& city);   // qvx states-of
Answer statesQuery(OpenIndex& index);                              // qvx states
Answer stateNameQuery(OpenIndex& index, const std::string& code);  // qvx state-name
Answer stateCodeQuery(OpenIndex& index, const std::string& name);  // qvx state-code

}  // namespace qvxtool

#endif  // QVX_TOOLS_QUERY_COMMANDS_H
