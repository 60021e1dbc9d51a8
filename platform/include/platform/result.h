#pragma once

#include <utility>

namespace platform {

// Error numbers of the host's own numbering, which callers compare against.
inline constexpr unsigned kErrorSuccess = 0;
inline constexpr unsigned kErrorFileNotFound = 2;
inline constexpr unsigned kErrorAccessDenied = 5;
inline constexpr unsigned kErrorInvalidData = 13;
inline constexpr unsigned kErrorNotReady = 21;
inline constexpr unsigned kErrorGenFailure = 31;
inline constexpr unsigned kErrorNotSupported = 50;
inline constexpr unsigned kErrorInvalidParameter = 87;
inline constexpr unsigned kErrorNoMoreItems = 259;
inline constexpr unsigned kErrorServiceAlreadyRunning = 1056;
inline constexpr unsigned kErrorServiceDoesNotExist = 1060;
inline constexpr unsigned kErrorCannotFindPhoneBook = 623;

// A value, or the error number that explains why there is none.
template <class T>
struct Result {
    unsigned error = kErrorSuccess;
    T value{};

    static Result success(T v) { return Result{kErrorSuccess, std::move(v)}; }
    static Result failure(unsigned e) { return Result{e, T{}}; }

    bool ok() const { return error == kErrorSuccess; }
    explicit operator bool() const { return ok(); }
};

}  // namespace platform
