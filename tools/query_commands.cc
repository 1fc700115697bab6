/*
 * Runs the lookup commands against an open index and packs each result into an Answer that holds
 * the same data as text lines and as JSON. A query checks or converts its arguments where needed,
 * calls the converter, and turns a failed lookup into a failure Answer. List queries drain the
 * cursor they receive and pass the items through listAnswer, while failed city lookups go through
 * cityNotFound for suggestions.
 */
#include "query_commands.h"

#include <algorithm>

#include "address_checker.h"
#include "exit_status.h"

namespace qvxtool {
namespace {

// Checks the form only, so leading zeros count as digits: "00501" passes, while "501" and
// "12345-6789" do not.
bool isFiveDigits(const std::string& text) {
  return text.size() == 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The length is tested first, so a shorter text is never indexed past its end. Whether such a
// state exists is left to the lookup: "ZZ" passes here.
bool isTwoLetters(const std::string& text) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return text.size() == 2 && isLetter(text[0]) && isLetter(text[1]);
}

// Works on its own copy and changes only ASCII letters; other bytes, such as those of UTF-8 text,
// stay as they are.
std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A state argument as a two-letter code: a code as given, or a state name
// ("California") turned into its code. False and `failure` set otherwise.
bool stateCode(OpenIndex& index, const std::string& text, std::string& code, Answer& failure) {
  // Two letters are taken as a code before names are tried, so "ca" becomes "CA" and "zz" becomes
  // "ZZ" without any check that the state exists.
  if (isTwoLetters(text)) {
    code = upperCase(text);
    return true;
  }
  const char* fromName = nullptr;
  if (index.converter->GetStateNames()->CodeOfName(text.c_str(), &fromName)) {
    code = fromName;
    return true;
  }
  failure = Answer::failure(kExitUsage, qvx::DescribeResult(qvx::ResultInvalidState) +
                                            std::string(": ") + quoted(text) +
                                            " is neither a two-letter code nor a state name");
  return false;
}

// A list answer, sorted: the library hands out items in its stored order,
// which is not the order a reader looks for.
Answer listAnswer(std::vector<std::string> items, nlohmann::ordered_json json, const char* key) {
  std::sort(items.begin(), items.end());
  Answer answer;
  // The JSON takes a copy of the items, so this must come before they are moved into the text
  // lines; the other way round the JSON list would be empty.
  json[key] = items;
  answer.json = std::move(json);
  answer.lines = std::move(items);
  return answer;
}

// A not-found answer for a city name, with the names it most likely meant.
Answer cityNotFound(OpenIndex& index, std::int32_t result, const std::string& what,
                    const std::string& city, const std::string& state) {
  Answer answer = Answer::fromResult(result, what);
  // Suggestions make sense only when the name was not found; any other failure goes back
  // unchanged.
  if (answer.status != kExitNotFound) return answer;
  qvxcheck::AddressChecker checker(*index.converter);
  const std::vector<std::string> meant = checker.suggestCities(city, state);
  constexpr std::size_t kShown = 5;
  // With seven suggestions the message ends "; did you mean A or B or C or D or E or 2 more?", and
  // with none it stays as fromResult made it.
  for (std::size_t i = 0; i < meant.size() && i < kShown; ++i)
    answer.message += (i == 0 ? "; did you mean " : " or ") + meant[i];
  if (meant.size() > kShown)
    answer.message += " or " + std::to_string(meant.size() - kShown) + " more";
  if (!meant.empty()) answer.message += "?";
  return answer;
}

}  // namespace

Answer zipQuery(OpenIndex& index, const std::string& zip) {
  if (!isFiveDigits(zip))
    return Answer::failure(kExitUsage, qvx::DescribeResult(qvx::ResultInvalidZip) +
                                           std::string(": ") + quoted(zip) + " is not five digits");
  const char* text = nullptr;
  std::int32_t result = index.converter->CityOfZipCode(zip.c_str(), &text);
  if (result != qvx::ResultOk) return Answer::fromResult(result, zip);
  // The next lookup of either kind overwrites the result text: copy it first.
  const std::string city = text;
  result = index.converter->StateOfZipCode(zip.c_str(), &text);
  // Both lookups must succeed: a city without its state is not given as a partial answer.
  if (result != qvx::ResultOk) return Answer::fromResult(result, zip);
  const std::string state = text;

  Answer answer;
  answer.lines.push_back(city + ", " + state);
  answer.json = {{"zip", zip}, {"city", city}, {"state", state}};
  return answer;
}

// The lookup and the JSON use the converted state code, while the city is echoed as typed:
// "California" comes out as "CA".
Answer cityQuery(OpenIndex& index, const std::string& city, const std::string& state) {
  Answer failure;
  std::string code;
  if (!stateCode(index, state, code, failure)) return failure;
  qvx::ResultCursor* zips = nullptr;
  const std::int32_t result = index.converter->ZipCodesOfCity(city.c_str(), code.c_str(), &zips);
  if (result != qvx::ResultOk) return cityNotFound(index, result, city + ", " + code, city, code);
  return listAnswer(drainCursor(*zips), {{"city", city}, {"state", code}}, "zips");
}

Answer stateQuery(OpenIndex& index, const std::string& state) {
  Answer failure;
  std::string code;
  if (!stateCode(index, state, code, failure)) return failure;
  qvx::ResultCursor* zips = nullptr;
  const std::int32_t result = index.converter->ZipCodesOfState(code.c_str(), &zips);
  if (result != qvx::ResultOk) return Answer::fromResult(result, code);
  return listAnswer(drainCursor(*zips), {{"state", code}}, "zips");
}

Answer citiesQuery(OpenIndex& index, const std::string& state) {
  Answer failure;
  std::string code;
  if (!stateCode(index, state, code, failure)) return failure;
  qvx::ResultCursor* cities = nullptr;
  const std::int32_t result = index.converter->CitiesOfState(code.c_str(), &cities);
  if (result != qvx::ResultOk) return Answer::fromResult(result, code);
  return listAnswer(drainCursor(*cities), {{"state", code}}, "cities");
}

Answer statesOfQuery(OpenIndex& index, const std::string& city) {
  qvx::ResultCursor* states = nullptr;
  const std::int32_t result = index.converter->StatesOfCity(city.c_str(), &states);
  // No state was given, so the suggestion search gets an empty one, and the message names the city
  // alone.
  if (result != qvx::ResultOk) return cityNotFound(index, result, city, city, "");
  return listAnswer(drainCursor(*states), {{"city", city}}, "states");
}

Answer statesQuery(OpenIndex& index) {
  qvx::ResultCursor* states = nullptr;
  const std::int32_t result = index.converter->AllStates(&states);
  if (result != qvx::ResultOk) return Answer::fromResult(result, "all states");
  // There is no argument to echo, so the JSON starts as an empty object and gains only the list.
  return listAnswer(drainCursor(*states), nlohmann::ordered_json::object(), "states");
}

// The code goes to the lookup as typed, without a check of its form, so a malformed code and an
// unknown one both end as kExitNotFound. Only the JSON shows it in upper case.
Answer stateNameQuery(OpenIndex& index, const std::string& code) {
  const char* name = nullptr;
  if (!index.converter->GetStateNames()->NameOfCode(code.c_str(), &name))
    return Answer::failure(kExitNotFound, "no state has the code " + quoted(code));
  Answer answer;
  answer.lines.emplace_back(name);
  answer.json = {{"code", upperCase(code)}, {"name", name}};
  return answer;
}

// The JSON repeats the name as the user typed it, not as the state table spells it.
Answer stateCodeQuery(OpenIndex& index, const std::string& name) {
  const char* code = nullptr;
  if (!index.converter->GetStateNames()->CodeOfName(name.c_str(), &code))
    return Answer::failure(kExitNotFound, "no state has the name " + quoted(name));
  Answer answer;
  answer.lines.emplace_back(code);
  answer.json = {{"name", name}, {"code", code}};
  return answer;
}

}  // namespace qvxtool
