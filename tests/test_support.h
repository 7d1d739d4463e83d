#pragma once
// Shared by the library tests: writing a fixture into a temporary folder and judging pictures.

#include "fixtures/thumbsdb_writer.h"
#include "formats/thumbcache/file_kind.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace glintra {
// gtest prints a kind by its name.
inline void PrintTo(const ThumbFileKind &kind, std::ostream *os) { *os << kind.name().toStdString(); }
} // namespace glintra

namespace glintra::testing {

inline QString writeDb(const QTemporaryDir &dir, const QString &name, const fixtures::ThumbsDb &db)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(fixtures::writeThumbsDb(path, db)) << name.toStdString();
    return path;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

inline bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The fixture pictures are red on top and blue at the bottom.
inline bool isUpright(const QImage &picture)
{
    if (picture.isNull() || picture.height() < 8)
        return false;
    const int x = picture.width() / 2;
    return near(picture.pixel(x, 1), fixtures::kTopColour) && near(picture.pixel(x, picture.height() - 2), fixtures::kBottomColour);
}

inline bool isOpaque(const QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 255)
                return false;
    return true;
}

} // namespace glintra::testing
