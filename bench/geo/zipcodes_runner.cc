/*
 * Puts the benchmark's questions to a script running in a node child process and turns the JSON it
 * prints into times. The radii, ZIP codes and points go into one request file under workDir, the
 * script reads its work from there, and its whole output is collected through a pipe before it is
 * parsed. A child that cannot be started or that fails leaves both maps empty and only a note.
 */
#include "zipcodes_runner.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace qvxhost::geo::bench {
namespace {

// Puts back the leading zeros that a ZIP code loses as a number: 501 becomes "00501".
std::string zipText(std::uint32_t zip) {
  char text[8];
  std::snprintf(text, sizeof text, "%05u", zip);
  return text;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

ZipcodesTimes runZipcodes(const std::string& script, const std::string& packageDir,
                          const std::string& workDir, const std::vector<double>& radii,
                          const std::vector<std::uint32_t>& zips,
                          const std::vector<GeoPoint>& points, int repetitions) {
  ZipcodesTimes times;
  nlohmann::json requests{
      {"radii", radii}, {"zips", nlohmann::json::array()}, {"points", nlohmann::json::array()}};
  for (std::uint32_t zip : zips) requests["zips"].push_back(zipText(zip));
  for (GeoPoint p : points) requests["points"].push_back({p.latitude, p.longitude});
  const std::string requestsPath = workDir + "/zipcodes-requests.json";
  std::ofstream(requestsPath) << requests.dump();
  const std::string command = "node " + quoted(script) + " " + quoted(packageDir) + " " +
                              quoted(requestsPath) + " " + std::to_string(repetitions);
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    times.note = "node could not be started";
    return times;
  }
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  // pclose waits for the child and gives its status, so the output counts only once the script is
  // known to have ended with 0.
  if (::pclose(pipe) != 0 || output.empty()) {
    times.note = "node " + script + " failed";
    return times;
  }
  const nlohmann::json result = nlohmann::json::parse(output);
  for (const auto& [name, value] : result.items()) {
    // Plain values beside the questions, such as the unknownZips count read below, carry no times.
    if (!value.is_object()) continue;
    times.byQuestion[name] = {spreadOf(value["cpu"].get<std::vector<double>>()),
                              spreadOf(value["wall"].get<std::vector<double>>()), true};
    times.averageFound[name] = value["found"].get<double>();
  }
  if (result.value("unknownZips", 0) > 0) {
    times.note = std::to_string(result.value("unknownZips", 0)) +
                 " centres unknown to the package were left out of its runs";
  }
  return times;
}

}  // namespace qvxhost::geo::bench
