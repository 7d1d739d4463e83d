#include "formats/image/placeholder.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace glintra;

// A light grey card with black letters across its middle, and nothing dark elsewhere.
TEST(Placeholder, IsAGreyCardWithDarkLettersInTheMiddle)
{
    const QImage card = QImage::fromData(noImagePlaceholder(), "JPEG");
    ASSERT_EQ(card.size(), QSize(189, 122));
    EXPECT_NEAR(qGray(card.pixel(2, 2)), 0xD4, 6);
    int darkInBand = 0, darkOutside = 0;
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x)
            (y > 45 && y < 77 ? darkInBand : darkOutside) += qGray(card.pixel(x, y)) < 64;
    EXPECT_GT(darkInBand, 300);
    EXPECT_EQ(darkOutside, 0);
}
