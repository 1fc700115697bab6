// place_answers.h: the lookups of every front end, one function per question
// (the qvx tool's commands, the web service's routes).
//
// Each takes an open index and the question's words (as typed, at least as
// many as the front end's table asks for) and returns the answer both as text
// lines and as JSON (answer.h). The library decides
// whether a text names a ZIP code, a state or a city; a text it refuses
// gives its code (101 to 103) and status kAnswerRefused. Arguments are echoed in
// their canonical form: five-digit ZIP codes, upper-case cities, state codes.
// Lists come sorted in byte order.
#ifndef QVX_HOST_ANSWERS_PLACE_ANSWERS_H
#define QVX_HOST_ANSWERS_PLACE_ANSWERS_H

#include <string>
#include <vector>

#include "host/answers/answer.h"

namespace qvxhost {

using Words = std::vector<std::string>;

Answer zipQuery(OpenIndex& index, const Words& words);        // qvx zip ZIP [PLUS4]
Answer cityQuery(OpenIndex& index, const Words& words);       // qvx city CITY... STATE
Answer stateQuery(OpenIndex& index, const Words& words);      // qvx state STATE
Answer citiesQuery(OpenIndex& index, const Words& words);     // qvx cities STATE
Answer statesOfQuery(OpenIndex& index, const Words& words);   // qvx states-of CITY
Answer statesQuery(OpenIndex& index);                         // qvx states
Answer stateNameQuery(OpenIndex& index, const Words& words);  // qvx state-name CODE
Answer stateCodeQuery(OpenIndex& index, const Words& words);  // qvx state-code NAME

}  // namespace qvxhost

#endif  // QVX_HOST_ANSWERS_PLACE_ANSWERS_H
