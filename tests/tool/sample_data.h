// sample_data.h: a small ZIP code table that the tool tests build indexes from.
#ifndef QVX_TESTS_TOOL_SAMPLE_DATA_H
#define QVX_TESTS_TOOL_SAMPLE_DATA_H

namespace qvxtest {

// Seven ZIP codes in six states; two cities named Springfield and two named
// Portland, so that a city name has several states.
inline constexpr const char* kSampleCsv =
    "zip,city,state\n"
    "90210,Beverly Hills,CA\n"
    "90211,Beverly Hills,CA\n"
    "10001,New York,NY\n"
    "62701,Springfield,IL\n"
    "01101,Springfield,MA\n"
    "97201,Portland,OR\n"
    "04101,Portland,ME\n";

// The date the tests store in their indexes.
inline constexpr const char* kSampleDate = "2024-03-01";

}  // namespace qvxtest

#endif  // QVX_TESTS_TOOL_SAMPLE_DATA_H
