#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <QString>

// The error raised when the system refuses a call, such as playing a sound. Its text reads
// the way the user has always seen such errors in the error box, so it is fixed here rather
// than left to whoever throws.
class OsError : public std::runtime_error {
  public:
    // The system gave no error code.
    OsError();
    OsError(int code, const QString& message);

    std::optional<int> Code() const { return m_code; }

    static QString Text(std::optional<int> code, const QString& message = {});

  private:
    std::optional<int> m_code;
};
