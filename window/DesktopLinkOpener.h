#pragma once

#include "LinkOpener.h"

// Opens targets with the desktop's default handler for their scheme.
class DesktopLinkOpener : public LinkOpener {
  public:
    bool open(const QString& target) override;
};
