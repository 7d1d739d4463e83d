/*
 * Checks the text, the file name and the writing of a desktop entry. The text goes through a round
 * trip: desktopEntryText builds it, valueOf undoes the escapes of one value, and execArguments
 * splits the result into arguments, so a path has to survive both layers of escaping. File names
 * are compared with a table of product names. Writing is tried on real files, a link and a folder
 * in a temporary directory.
 */
#include "shell/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace glintra;

namespace {

// A file that cannot be opened gives a marker instead of empty bytes, so a comparison can tell it
// from an empty file.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The value of key in the entry's text, unescaped as a reader of the format does.
QString valueOf(const QByteArray &text, const QString &key)
{
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        // The equals sign is part of the match, so a longer key that merely begins with this one
        // is passed over.
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        QString out;
        const QString raw = line.mid(key.size() + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept; the same test keeps
            // the step to the next character below in range.
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                out += raw[i];
                continue;
            }
            // The escaped character is used up here and not looked at again: two backslashes
            // followed by n give one backslash and the letter n, not a line break.
            const QChar c = raw[++i];
            out += c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('t') ? QChar('\t') : c == QLatin1Char('r') ? QChar('\r') : c;
        }
        return out;
    }
    // Differs from a key that is present with an empty value, which returns an empty string above.
    return QStringLiteral("<missing>");
}

// An Exec line split into arguments the way a launcher splits it.
QStringList execArguments(const QString &exec)
{
    QStringList args;
    QString current;
    // started tells an empty quoted argument from no argument: a pair of quotes with nothing
    // between them adds one empty string, while two spaces in a row add nothing.
    bool inQuotes = false, started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // A backslash escapes only inside quotes; outside them it falls through to the last branch
        // and is kept as an ordinary character.
        if (inQuotes && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            started = true;
        } else if (c == QLatin1Char(' ') && !inQuotes) {
            if (started)
                args << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        args << current;
    // Done after the split, on finished arguments. A doubled percent sign becomes one, while a
    // field code such as %f passes unchanged.
    for (QString &arg : args)
        arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

} // namespace

TEST(DesktopEntry, ProgramPathsStayOneArgument)
{
    // After the plain path, each one carries something that could break the line: a space,
    // characters special inside quotes, a percent sign, a line break.
    const QString paths[] = {
        QStringLiteral("/usr/bin/Glintra3"),
        QStringLiteral("/opt/My Apps/Glintra3"),
        QStringLiteral("/tmp/a\"b$c`d\\e/Glintra3"),
        QStringLiteral("/tmp/100%/Glintra3"),
        QStringLiteral("/tmp/line\nbreak/Glintra3"),
    };
    for (const QString &path : paths) {
        DesktopEntry entry;
        entry.name = QStringLiteral("Glintra");
        entry.command = {path, QStringLiteral("%f")};
        const QByteArray text = desktopEntryText(entry);
        // The file stays one entry: a break in a value never starts a line of its own.
        EXPECT_EQ(text.count("\nExec="), 1) << text.constData();
        // The value's escapes come off before the quoting. Inside quotes, four backslashes in the
        // file are two in the value and one in the argument.
        const QStringList args = execArguments(valueOf(text, QStringLiteral("Exec")));
        EXPECT_EQ(args, QStringList({path, QStringLiteral("%f")})) << text.constData();
    }
    // Quotes appear only where they are needed: the path with a space gets them, the plain one
    // stays bare.
    EXPECT_EQ(execArgument(QStringLiteral("/opt/My Apps/Glintra3")), QStringLiteral("\"/opt/My Apps/Glintra3\""));
    EXPECT_EQ(execArgument(QStringLiteral("/usr/bin/Glintra3")), QStringLiteral("/usr/bin/Glintra3"));
}

TEST(DesktopEntry, NamesFromLanguageFilesStayInTheFolder)
{
    // Other alphabets and inner spaces are kept. A slash, a backslash, a leading dot, a line break
    // or an empty name gives the fixed name instead.
    const struct {
        const char16_t *product;
        const char16_t *file;
    } cases[] = {
        {u"Glintra", u"Glintra.desktop"},
        {u"Глинтра", u"Глинтра.desktop"},
        {u"My Glintra", u"My Glintra.desktop"},
        {u"../../.bashrc", u"Glintra.desktop"},
        {u"a/b", u"Glintra.desktop"},
        {u"a\\b", u"Glintra.desktop"},
        {u"..", u"Glintra.desktop"},
        {u".hidden", u"Glintra.desktop"},
        {u"", u"Glintra.desktop"},
        {u"two\nlines", u"Glintra.desktop"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shortcutFileName(QString::fromUtf16(c.product)), QString::fromUtf16(c.file))
            << QString::fromUtf16(c.product).toStdString();
}

TEST(DesktopEntry, WritingReplacesTheFileWholeAndRefusesLinks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Desktop/Glintra.desktop"));
    // The Desktop folder does not exist yet, so this first write also has to create it.
    ASSERT_TRUE(writeDesktopEntry(path, "first\n", true));
    ASSERT_TRUE(writeDesktopEntry(path, "second\n", true));
    EXPECT_EQ(contentOf(path), QByteArray("second\n"));
    // No partial file is left beside it.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Desktop"))).entryList(QDir::Files | QDir::Hidden), QStringList({"Glintra.desktop"}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    // The mode follows the last argument at each write: replacing the executable file with false
    // must not carry its execute bit over.
    ASSERT_TRUE(writeDesktopEntry(path, "plain\n", false));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_FALSE(st.st_mode & S_IXUSR);

    // A link planted at the name: its target is untouched and the link stays a link.
    const QString target = dir.filePath(QStringLiteral("target"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("keep");
    t.close();
    const QString link = dir.filePath(QStringLiteral("Desktop/Linked.desktop"));
    ASSERT_TRUE(QFile::link(target, link));
    QString error;
    EXPECT_FALSE(writeDesktopEntry(link, "evil\n", true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contentOf(target), QByteArray("keep"));
    // An unchanged target alone would not show this, as it would also stay unchanged if the link
    // were replaced by a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // A folder at the name is no file to replace.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Desktop/Folder.desktop"))));
    EXPECT_FALSE(writeDesktopEntry(dir.filePath(QStringLiteral("Desktop/Folder.desktop")), "x\n", true));
}
