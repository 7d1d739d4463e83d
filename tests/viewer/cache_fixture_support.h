#pragma once
// Writes the generator's cache and index fixtures once per test run into a temporary folder.

#include "fixtures/thumbsdb_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace glintra::testing {

inline QString cacheFixtureDir()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        for (const fixtures::NamedFixture &f : fixtures::allFixtures()) {
            if (!f.fileName.startsWith(QLatin1String("thumbcache/")) && !f.fileName.startsWith(QLatin1String("hostile/")))
                continue;
            const QString path = dir.filePath(f.fileName);
            QDir().mkpath(QFileInfo(path).path());
            if (!f.write(path))
                return false;
        }
        return true;
    }();
    EXPECT_TRUE(written);
    return dir.path();
}

inline QString cacheFixture(const QString &name)
{
    return QDir(cacheFixtureDir()).filePath(QStringLiteral("thumbcache/") + name);
}

} // namespace glintra::testing
