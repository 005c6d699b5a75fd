#pragma once

#include <string>
#include <utility>

// The outcome of an operation that can fail: success, or a message for whoever reports it.
// Errors cross between the program's components as these values, never as exceptions: the
// window's toolkit does not carry exceptions through its event dispatch. A failure that the
// program is meant to swallow is a status its caller ignores.
class Status {
  public:
    Status() = default;
    static Status Error(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // UTF-8; empty for success.
    const std::string& message() const { return m_message; }

  private:
    explicit Status(std::string message) : m_message(std::move(message)), m_failed(true) {}

    std::string m_message;
    bool m_failed = false;
};
