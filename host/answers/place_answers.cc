/*
 * Answers place questions by asking the index's converter and turning its result code, text or
 * cursor into an Answer with text lines and JSON. A query joins or splits the typed words, builds
 * an echo of the canonical arguments, and passes the typed text itself to the library. Lists go
 * through listAnswer and failed lookups mostly through failedLookup, so the answers share one
 * shape. A city that is not found may first be looked up as a former name in the companion file,
 * and otherwise gets suggestions of similar places.
 */
#include "host/answers/place_answers.h"

#include <algorithm>
#include <optional>

#include "host/answers/geo_answers.h"
#include "host/check/address_checker.h"
#include "host/geo/geo_queries.h"
#include "host/text/place_texts.h"

namespace qvxhost {
namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

qvx::StateNameDirectory& namesOf(OpenIndex& index) { return *index.converter->GetStateNames(); }

// A list answer, sorted: the library hands out items in its stored order,
// which is not the order a reader looks for.
Answer listAnswer(std::vector<std::string> items, nlohmann::ordered_json echo, const char* key) {
  // Sorted before the JSON takes its copy and the lines take the items themselves, so that both
  // hold the same order.
  std::sort(items.begin(), items.end());
  Answer answer;
  answer.echo = std::move(echo);
  answer.json[key] = items;
  answer.lines = std::move(items);
  return answer;
}

// A failed lookup, named by its canonical arguments.
Answer failedLookup(std::int32_t result, const std::string& what, nlohmann::ordered_json echo) {
  Answer answer = Answer::fromResult(result, what);
  answer.echo = std::move(echo);
  return answer;
}

// The ZIP codes or cities that `lookup` lists for a state text.
template <typename Lookup>
Answer stateList(OpenIndex& index, const Words& words, Lookup lookup, const char* key) {
  const std::string state = joinWords(words);
  const std::string code = canonicalState(namesOf(index), state);
  const nlohmann::ordered_json echo = {{"state", code}};
  qvx::ResultCursor* cursor = nullptr;
  const std::int32_t result = lookup(state.c_str(), &cursor);
  if (result != qvx::ResultOk && qvxhost::isStateCodeForm(code) &&
      !qvxhost::stateCodeOf(namesOf(index), code)) {
    // The library finds nothing for two letters that no state has as its
    // code; say that, as state-name does, rather than "no ZIP codes".
    Answer answer = failedLookup(result, code, echo);
    // Only the wording is replaced: the result code and status that failedLookup set stay as they
    // are.
    answer.reason = "no state has the code " + quoted(code);
    answer.message = answer.reason + " (result " + std::to_string(result) + ")";
    return answer;
  }
  if (result != qvx::ResultOk) return failedLookup(result, code, echo);
  return listAnswer(drainCursor(*cursor), echo, key);
}

// A city lookup that found nothing, with the places the name most likely meant.
Answer cityNotFound(OpenIndex& index, Answer answer, const std::string& city,
                    const std::string& state) {
  // Suggestions suit only a name the library did not find; a refused text or another failure
  // passes through unchanged.
  if (answer.status != kAnswerNotFound) return answer;
  AddressChecker checker(*index.converter);
  const std::vector<std::string> meant = checker.suggestCities(city, state);
  constexpr std::size_t kShown = 5;
  // With seven suggestions the message ends in "; did you mean A or B or C or D or E or 2 more?";
  // with none it stays as it was.
  for (std::size_t i = 0; i < meant.size() && i < kShown; ++i)
    answer.message += (i == 0 ? "; did you mean " : " or ") + meant[i];
  if (meant.size() > kShown)
    answer.message += " or " + std::to_string(meant.size() - kShown) + " more";
  if (!meant.empty()) answer.message += "?";
  // The whole list goes here, including those past the five that the message shows.
  answer.meant = meant;
  return answer;
}

// The ZIP codes of a place that the city named before (SQUAW VALLEY, CA is
// now YOKUTS), when the index's companion file knows the name; else nullopt.
std::optional<Answer> formerPlace(OpenIndex& index, const std::string& city,
                                  const std::string& state, const nlohmann::ordered_json& echo) {
  // Held for the whole function, because GeoQueries works on the file that this shared pointer
  // keeps alive.
  const std::shared_ptr<const GeoCompanion> companion = geoCompanionOf(index);
  if (!companion->file) return std::nullopt;
  const qvxhost::geo::ZipListResult zips =
      qvxhost::geo::GeoQueries(*companion->file).zipsFormerlyNamed(city, state);
  // A failed query and an empty list are treated alike: cityQuery goes on to its usual not-found
  // answer with suggestions.
  if (zips.outcome != qvxhost::geo::GeoOutcome::ok || zips.zips.empty()) return std::nullopt;
  std::vector<std::string> texts;
  std::vector<std::string> currentNames;
  for (const std::uint32_t zip : zips.zips) {
    texts.push_back(zipText(zip));
    // Each ZIP code is asked for its present city; one whose lookup fails adds no name but stays
    // in the list of ZIP codes.
    const char* name = nullptr;
    if (index.converter->CityOfZipCode(texts.back().c_str(), &name) == qvx::ResultOk)
      currentNames.emplace_back(name);
  }
  std::sort(currentNames.begin(), currentNames.end());
  // unique drops only neighbouring repeats, so it needs the sort above; three ZIP codes of one
  // city then give its name once.
  currentNames.erase(std::unique(currentNames.begin(), currentNames.end()), currentNames.end());
  Answer answer = listAnswer(std::move(texts), echo, "zips");
  std::string now;
  for (const std::string& name : currentNames) now += (now.empty() ? "" : " or ") + name;
  // The echo must hold city and state as strings, since get would throw otherwise; cityQuery
  // builds it that way.
  answer.notes.push_back(echo["city"].get<std::string>() + ", " + echo["state"].get<std::string>() +
                         " is now called " + now);
  answer.json["now_called"] = currentNames;
  return answer;
}

}  // namespace

Answer zipQuery(OpenIndex& index, const Words& words) {
  // `qvx zip 90210 1234` is the ZIP+4 text "90210 1234".
  const std::string zip = joinWords(words);
  const char* text = nullptr;
  std::int32_t result = index.converter->CityOfZipCode(zip.c_str(), &text);
  // A text refused as no ZIP code is shown as typed, in the echo and in the message, before any
  // canonical form is asked for.
  if (result == qvx::ResultInvalidZip) return failedLookup(result, quoted(zip), {{"zip", zip}});
  std::string typed;
  const std::string canonical = canonicalZip(zip, typed);
  const nlohmann::ordered_json echo = {{"zip", canonical}};
  std::vector<std::string> notes;
  if (typed != canonical) notes.push_back("read " + typed + " as " + canonical);
  Answer answer;
  if (result == qvx::ResultOk) {
    // The next lookup of either kind overwrites the result text: copy it first.
    const std::string city = text;
    result = index.converter->StateOfZipCode(zip.c_str(), &text);
    if (result == qvx::ResultOk) {
      const std::string state = text;
      answer.lines.push_back(city + ", " + state);
      answer.json = {{"city", city}, {"state", state}};
      // Must follow the assignment above, which replaces the whole JSON object and would wipe the
      // added fields.
      if (const auto number = zipNumberOf(canonical)) addZipGeography(index, *number, answer.json);
    }
  }
  // Catches a failure of either lookup, since result was reused for the second. Echo and notes are
  // set after it because this line replaces the whole answer.
  if (result != qvx::ResultOk) answer = failedLookup(result, canonical, echo);
  answer.echo = echo;
  answer.notes = std::move(notes);
  return answer;
}

Answer cityQuery(OpenIndex& index, const Words& words) {
  std::string city;
  std::string state;
  splitCityAndState(namesOf(index), words, city, state);
  const std::string cityEcho = canonicalCity(city);
  const std::string stateEcho = canonicalState(namesOf(index), state);
  const nlohmann::ordered_json echo = {{"city", cityEcho}, {"state", stateEcho}};
  qvx::ResultCursor* zips = nullptr;
  // The library gets the city and state as split from the words; the canonical forms serve the
  // echo, the messages and the search for a former name.
  const std::int32_t result = index.converter->ZipCodesOfCity(city.c_str(), state.c_str(), &zips);
  // Only this code leads to the former names; any other failure goes straight to cityNotFound.
  if (result == qvx::ResultZipsOfCityNotFound) {
    if (std::optional<Answer> former = formerPlace(index, cityEcho, stateEcho, echo))
      return *former;
  }
  if (result != qvx::ResultOk)
    return cityNotFound(index, failedLookup(result, cityEcho + ", " + stateEcho, echo), city,
                        state);
  return listAnswer(drainCursor(*zips), echo, "zips");
}

Answer stateQuery(OpenIndex& index, const Words& words) {
  return stateList(
      index, words,
      [&](const char* state, qvx::ResultCursor** out) {
        return index.converter->ZipCodesOfState(state, out);
      },
      "zips");
}

Answer citiesQuery(OpenIndex& index, const Words& words) {
  return stateList(
      index, words,
      [&](const char* state, qvx::ResultCursor** out) {
        return index.converter->CitiesOfState(state, out);
      },
      "cities");
}

Answer statesOfQuery(OpenIndex& index, const Words& words) {
  const std::string city = joinWords(words);
  const std::string cityEcho = canonicalCity(city);
  const nlohmann::ordered_json echo = {{"city", cityEcho}};
  qvx::ResultCursor* states = nullptr;
  const std::int32_t result = index.converter->StatesOfCity(city.c_str(), &states);
  if (result != qvx::ResultOk)
    return cityNotFound(index, failedLookup(result, cityEcho, echo), city, "");
  return listAnswer(drainCursor(*states), echo, "states");
}

Answer statesQuery(OpenIndex& index) {
  qvx::ResultCursor* states = nullptr;
  const std::int32_t result = index.converter->AllStates(&states);
  if (result != qvx::ResultOk) return Answer::fromResult(result, "all states");
  return listAnswer(drainCursor(*states), nlohmann::ordered_json::object(), "states");
}

Answer stateNameQuery(OpenIndex& index, const Words& words) {
  const std::string code = joinWords(words);
  const nlohmann::ordered_json echo = {{"code", canonicalCity(code)}};
  const char* name = nullptr;
  // The directory is asked directly and says only yes or no, so the failure is built from a status
  // and not from a library result code.
  if (!namesOf(index).NameOfCode(code.c_str(), &name)) {
    Answer failure = Answer::failure(kAnswerNotFound, "no state has the code " + quoted(code));
    failure.echo = echo;
    return failure;
  }
  Answer answer;
  answer.lines.emplace_back(name);
  answer.echo = echo;
  answer.json = {{"name", name}};
  return answer;
}

Answer stateCodeQuery(OpenIndex& index, const Words& words) {
  const std::string name = joinWords(words);
  const nlohmann::ordered_json echo = {{"name", canonicalCity(name)}};
  const std::optional<std::string> code = stateCodeOf(namesOf(index), name);
  if (!code) {
    Answer failure = Answer::failure(kAnswerNotFound, "no state has the name " + quoted(name));
    failure.echo = echo;
    return failure;
  }
  Answer answer;
  answer.lines.push_back(*code);
  answer.echo = echo;
  answer.json = {{"code", *code}};
  return answer;
}

}  // namespace qvxhost
