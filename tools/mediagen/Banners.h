#pragma once

#include <vector>

#include <QImage>
#include <QString>

#include "Painting.h"

namespace mediagen {

inline constexpr int kBannerWidth = 468;
inline constexpr int kBannerHeight = 60;

// One advertising banner, in list order: its picture, its link and the Ident stored with it,
// and its headline, which names it to those who cannot see it.
struct Banner {
    int ident = 0;
    QString link;
    QImage image;
    QString headline;
};

// The maker of the program, a small software studio, and its site.
inline constexpr char kMakerSite[] = "http://www.kedr.example/";

std::vector<Banner> makeBanners(const Fonts& fonts);

}  // namespace mediagen
