#pragma once
// Writes the generator's fixtures once per test run into a temporary folder, and reads trees.

#include "fixtures/thumbsdb_writer.h"
#include "model/details_tree.h"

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

// Any fixture by its name in the generator's list ("hostile/...", "thumbcache/...", "x.db").
inline QString fixtureFile(const QString &name)
{
    const QString path = QDir(cacheFixtureDir()).filePath(name);
    EXPECT_TRUE(QFileInfo::exists(path)) << name.toStdString();
    return path;
}

// The texts of a tree's roots, in order.
inline QStringList rootTexts(const DetailsTree &tree)
{
    QStringList out;
    for (const DetailsNode &n : tree.roots())
        out << n.text;
    return out;
}

} // namespace glintra::testing
