#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vesk::download {

// What went wrong, in words a user can act on ("model file: tensor 'x' ...", "feed: bad
// signature").
struct Error {
    enum class Kind {
        CannotOpen,  // missing, unreadable, not a regular file
        Corrupt,     // the bytes do not form a valid model file
        Unsupported, // valid file of a kind this engine does not run
        Cancelled,   // the caller asked to stop
        BadArgument, // an option or input the engine cannot honour
        Other,
    };
    Kind kind = Kind::Other;
    std::string message;
};

// A value or an Error. Small stand-in for std::expected, which C++20 lacks.
template <typename T> class Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<Error>(state_); }

  private:
    std::variant<T, Error> state_;
};

// Success without a value, or an Error.
template <> class Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    const Error& error() const { return error_; }

  private:
    Error error_;
    bool failed_ = false;
};

} // namespace vesk::download
