#ifndef QUORVEL_TESTS_SUPPORT_OS_ERRORS_H_
#define QUORVEL_TESTS_SUPPORT_OS_ERRORS_H_

#include "store/disk.h"

#ifndef _WIN32
#include <cerrno>
#endif

namespace quorvel::testing {

// The error number each system gives for the failures the tests provoke.
// Tests expect os_error_text(k...), never a typed-out text: the system words
// it, and wine and each Windows language word it differently.
#ifdef _WIN32
inline constexpr int kNoSuchFile = 2;     // ERROR_FILE_NOT_FOUND
inline constexpr int kNoSuchFolder = 3;   // ERROR_PATH_NOT_FOUND: a folder on the way is missing
inline constexpr int kFileInTheWay = 183; // ERROR_ALREADY_EXISTS: a folder's name is a file's
inline constexpr int kFileAsFolder = 3;   // ERROR_PATH_NOT_FOUND: a file on the way to a path
inline constexpr int kFolderAsFile = 5;   // ERROR_ACCESS_DENIED: a folder opened or replaced as a file
inline constexpr int kHeldOpen = 5;       // ERROR_ACCESS_DENIED: a file held open without shared deletion replaced
#else
inline constexpr int kNoSuchFile = ENOENT;
inline constexpr int kNoSuchFolder = ENOENT;
inline constexpr int kFileInTheWay = EEXIST;
inline constexpr int kFileAsFolder = ENOTDIR;
inline constexpr int kFolderAsFile = EISDIR;
#endif

}  // namespace quorvel::testing

#endif  // QUORVEL_TESTS_SUPPORT_OS_ERRORS_H_
