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

// The card for rows without image data: the same grey card, two lines of letters (NO IMAGE over
// DATA) where the Windows 8 card has one, so the two can be told apart.
TEST(Placeholder, NoImageDataCardHasTwoLinesOfLetters)
{
    const QImage &card = noImageDataPicture();
    ASSERT_EQ(card.size(), QSize(189, 122));
    EXPECT_EQ(qGray(card.pixel(2, 2)), 0xD4);
    QList<int> darkRows; // rows with dark pixels, gathered into runs below
    for (int y = 0; y < card.height(); ++y) {
        bool dark = false;
        for (int x = 0; x < card.width() && !dark; ++x)
            dark = qGray(card.pixel(x, y)) < 64;
        if (dark)
            darkRows << y;
    }
    ASSERT_FALSE(darkRows.isEmpty());
    int runs = 1;
    for (qsizetype i = 1; i < darkRows.size(); ++i)
        runs += darkRows[i] != darkRows[i - 1] + 1;
    EXPECT_EQ(runs, 2);
    // Centred: as much grey above the letters as below them.
    EXPECT_NEAR(darkRows.first(), card.height() - 1 - darkRows.last(), 1);
    EXPECT_NE(card, QImage::fromData(noImagePlaceholder(), "JPEG").convertToFormat(card.format()));
}
