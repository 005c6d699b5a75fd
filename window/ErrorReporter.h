#pragma once

#include <QString>

// Shows the user an error that ended a handler. Tests put a recorder in its place.
class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;

    virtual void report(const QString& title, const QString& text) = 0;
};
