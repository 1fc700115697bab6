// output_guard.h: the checks `qvx build` makes on its output before it reads
// any input, so that a long read never ends in "cannot write", and so that a
// slip of the arguments never destroys a file that is not an index.
#ifndef QVX_HOST_BUILD_OUTPUT_GUARD_H
#define QVX_HOST_BUILD_OUTPUT_GUARD_H

#include <optional>
#include <string>
#include <vector>

namespace qvxhost {

// Why a file cannot be created at path: its folder is missing, not a folder
// or not writable (with the system's reason), or path is a folder. nullopt
// when the folder takes new files.
std::optional<std::string> cannotCreate(const std::string& path);

// Why no index can ever be written at path, --force or not: something that
// is not a regular file stands there (a FIFO, a device, a socket), and a
// build replaces a file whole. nullopt when path is absent or a regular file.
std::optional<std::string> cannotReplace(const std::string& path);

// "it is the input NAME; ..." when path names the same file as one of inputs
// ("-" is standard input); nullopt otherwise, also when path does not exist.
std::optional<std::string> isAnInput(const std::string& path,
                                     const std::vector<std::string>& inputs);

// Why path must not be written over without --force: it is one of inputs
// ("-" is standard input), or it is a regular file that is not an index
// file. nullopt
// when path is absent or holds an index. Reads at most the first bytes of a
// regular file; never opens anything else.
std::optional<std::string> notToReplace(const std::string& path,
                                        const std::vector<std::string>& inputs);

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_OUTPUT_GUARD_H
