#pragma once

#include "ErrorReporter.h"

// The error box: a modal critical message box with one button.
class MessageBoxErrorReporter : public ErrorReporter {
  public:
    void report(const QString& title, const QString& text) override;
};
