#pragma once

#include <vector>

#include <QImage>

#include "Painting.h"

namespace mediagen {

// The operator logos in list order (the Ident of each is its position). Each is a plain
// wordmark of the operator's name beside a simple geometric emblem of our own, on white, at
// the size the logo list keeps for it.
std::vector<QImage> makeLogos(const Fonts& fonts);

}  // namespace mediagen
