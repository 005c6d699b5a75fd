#pragma once

#include <optional>

#include <QString>

#include "Status.h"

// The error of a system call that refused, such as playing a sound. Its text reads the way
// the user has always seen such errors in the error box, so it is fixed here rather than
// left to whoever fails.
QString osErrorText(std::optional<int> code, const QString& message = {});

// The same as a status; without a code, the system gave none.
Status osError(std::optional<int> code = std::nullopt, const QString& message = {});
