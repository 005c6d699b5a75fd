#pragma once

#include <QString>

// Hands a link label's target to the desktop (a browser, a mail program). Tests put a
// recorder in its place.
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;

    // Returns at once; false when the target could not be handed over.
    virtual bool open(const QString& target) = 0;
};
