// What a platform call gives back: its value, or the number of the system
// error it failed with. Which numbering (a C library errno or a Windows
// error code) is said by each call.
#pragma once

#include <cassert>
#include <optional>
#include <utility>

namespace qbbs::platform {

// The error a call failed with.
struct SystemError {
  int number;
};

// A call that gives back nothing but whether it worked.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(SystemError failure) : error_(failure.number) {}
  explicit operator bool() const { return error_ == 0; }
  // 0 when the call worked.
  int Error() const { return error_; }

 private:
  int error_ = 0;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(SystemError failure) : error_(failure.number) {}
  explicit operator bool() const { return value_.has_value(); }
  // 0 when the call worked.
  int Error() const { return error_; }

  T& operator*() {
    assert(value_ && "a failed call has no value");
    return *value_;
  }
  const T& operator*() const {
    assert(value_ && "a failed call has no value");
    return *value_;
  }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }

 private:
  std::optional<T> value_;
  int error_ = 0;
};

}  // namespace qbbs::platform
