#include <QGuiApplication>

#include <gtest/gtest.h>

// A Gui application object gives the tests image codecs and font rendering for the
// fixture pictures, without a display (QT_QPA_PLATFORM=offscreen).
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
