/*
 * Checks the folder paths handed out by SpecialFolder and, case by case, what privateTempFolder
 * accepts as the user's private temporary folder. Each case prepares something at the place where
 * that folder belongs, calls the function on a base folder of its own and compares the result with
 * the expected path or an empty string. A case that cannot be prepared with the user's rights is
 * reported and skipped.
 */
#include "shell/special_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace glintra;

namespace {

// Uses lstat, so a link is described itself and not its target. If the call fails the structure
// stays zeroed, which passes neither the folder test nor the mode test.
struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

TEST(SpecialFolder, EveryFolderEndsWithASeparator)
{
    EXPECT_EQ(SpecialFolder(FolderWindows), QStringLiteral("/"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(SpecialFolder(FolderPictures), pictures.endsWith(QLatin1Char('/')) ? pictures : pictures + QLatin1Char('/'));
    // A number that stands for no folder gives an empty string, without even a separator.
    EXPECT_EQ(SpecialFolder(2), QString());

    const QString temp = SpecialFolder(FolderTemp);
    ASSERT_TRUE(temp.endsWith(QLatin1Char('/'))) << temp.toStdString();
    EXPECT_TRUE(temp.startsWith(QDir::tempPath()));
    // The separator is cut off because a path ending in a slash makes lstat follow a link.
    const struct stat st = statOf(temp.chopped(1));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(SpecialFolder, PrivateTempFolderRefusesWhatIsNotOurs)
{
    struct Case {
        const char *what;
        std::function<bool(const QString &folder, const QString &base)> prepare; // false: cannot be set up here
        bool accepted;
    } cases[] = {
        {"missing: created", [](const QString &, const QString &) { return true; }, true},
        {"ours with a loose mode: tightened", [](const QString &f, const QString &) {
             // mkdir's mode is reduced by the umask, for example from 0777 to 0755 with 022, so
             // chmod sets the loose mode for certain.
             return ::mkdir(QFile::encodeName(f).constData(), 0777) == 0 && ::chmod(QFile::encodeName(f).constData(), 0777) == 0;
         }, true},
        {"a link to a folder", [](const QString &f, const QString &base) {
             return QDir(base).mkdir(QStringLiteral("real")) && QFile::link(base + QStringLiteral("/real"), f);
         }, false},
        {"a plain file", [](const QString &f, const QString &) {
             QFile file(f);
             return file.open(QIODevice::WriteOnly);
         }, false},
        {"another user's folder", [](const QString &f, const QString &) {
             // Needs root's rights as a rule; otherwise the case is skipped.
             return QDir().mkdir(f) && ::chown(QFile::encodeName(f).constData(), 65534, 65534) == 0;
         }, false},
    };
    for (const Case &c : cases) {
        QTemporaryDir base;
        // Must be the very name privateTempFolder uses, for user 1000 glintra3-1000, or the
        // prepared obstacle would lie where the function never looks.
        const QString folder = base.filePath(QStringLiteral("glintra3-%1").arg(::geteuid()));
        if (!c.prepare(folder, base.path())) {
            std::cout << "not checked here: " << c.what << '\n';
            continue;
        }
        const QString result = privateTempFolder(base.path());
        EXPECT_EQ(result, c.accepted ? folder + QLatin1Char('/') : QString()) << c.what;
        if (c.accepted) {
            // Also covers the folder that began with 0777: accepting it includes tightening its
            // mode.
            EXPECT_EQ(statOf(folder).st_mode & 07777, 0700u) << c.what;
        }
    }
}
