#pragma once

#include "LinkOpener.h"

// Opens targets with the desktop's default handler for their scheme.
class DesktopLinkOpener : public LinkOpener {
  public:
    bool Open(const QString& target) override;
};
