#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

// The outcome of an operation that can fail: success, or a message for whoever reports it.
// Errors cross between the program's components as these values, never as exceptions: the
// window's toolkit does not carry exceptions through its event dispatch. The compiler insists
// that every status is looked at; a failure the program is meant to swallow is passed to
// swallow(), which says so where it happens.
class [[nodiscard]] Status {
  public:
    Status() = default;
    static Status error(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // UTF-8; empty for success.
    const std::string& message() const { return m_message; }

  private:
    explicit Status(std::string message) : m_message(std::move(message)), m_failed(true) {}

    std::string m_message;
    bool m_failed = false;
};

// A failure that is deliberately ignored: what was there before it stays.
inline void swallow(const Status&) {}

// A value, or the failure that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Status failure) : m_status(std::move(failure)) { assert(!m_status.ok()); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const Status& status() const { return m_status; }

    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

  private:
    std::optional<T> m_value;
    Status m_status;
};
