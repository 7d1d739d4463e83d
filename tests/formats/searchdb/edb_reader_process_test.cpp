#include "formats/searchdb/edb_reader_process.h"

#include "formats/searchdb/search_index.h"

#include "fixtures/ese_writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

// The process's parent id and state from /proc/PID/stat; false when it is gone.
bool processStatus(pid_t pid, pid_t &parent, char &state)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ppid ...": the name may hold anything, so read after its last ')'.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2)
        return false;
    state = fields[0].isEmpty() ? '?' : fields[0][0];
    parent = pid_t(fields[1].toLong());
    return true;
}

// The reader program among the children of parent, once it runs the reader's image.
pid_t readerChildOf(pid_t parent)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLong(&number));
        pid_t ppid = 0;
        char state = 0;
        if (number && processStatus(pid, ppid, state) && ppid == parent
            && QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName() == QLatin1String(kEdbReaderName))
            return pid;
    }
    return 0;
}

bool alive(pid_t pid)
{
    pid_t parent = 0;
    char state = 0;
    return processStatus(pid, parent, state) && state != 'Z' && state != 'X';
}

template <typename Done>
bool waitUntil(int milliseconds, Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// The reader is found beside the programs of the build, as an installed program finds it.
TEST(EdbReaderProcess, ReaderIsFound)
{
    const QString reader = edbReaderPath();
    ASSERT_FALSE(reader.isEmpty());
    EXPECT_EQ(QFileInfo(reader).fileName(), QLatin1String(kEdbReaderName));
    EXPECT_TRUE(QFileInfo(reader).isExecutable());
}

// A parent killed while its reader runs leaves nothing behind: the reader, waiting for ever on
// a FIFO nobody writes, dies with it, whatever signal ended the parent.
TEST(EdbReaderProcess, ReaderDiesWithItsParent)
{
    for (const int signal : {SIGKILL, SIGTERM}) {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("Windows.edb"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess parent;
        parent.start(QStringLiteral(GLINTRA_EDB_READER_PARENT), {fifo});
        ASSERT_TRUE(parent.waitForStarted());
        const pid_t parentId = pid_t(parent.processId());
        pid_t reader = 0;
        ASSERT_TRUE(waitUntil(10000, [&] { return (reader = readerChildOf(parentId)) != 0; })) << "no reader started";
        // Still waiting on the FIFO: it ends only by its parent's death.
        QThread::msleep(200);
        ASSERT_TRUE(alive(reader));
        ::kill(parentId, signal);
        parent.waitForFinished();
        const bool gone = waitUntil(5000, [&] { return !alive(reader); });
        EXPECT_TRUE(gone) << "the reader outlived its parent, signal " << signal;
        if (!gone)
            ::kill(reader, SIGKILL);
    }
}

// The same reader, let run, reads the generated databases (ReadsEseDatabases checks what).
TEST(EdbReaderProcess, ParentHearsTheReadersEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Windows.edb"));
    ASSERT_TRUE(fx::writeWindowsEdb(path, fx::eseWindows7Rows(), fx::EseLayout::Windows7));
    QProcess parent;
    parent.start(QStringLiteral(GLINTRA_EDB_READER_PARENT), {path});
    ASSERT_TRUE(parent.waitForFinished(20000));
    EXPECT_EQ(parent.exitCode(), 0);
    EXPECT_EQ(parent.readAllStandardOutput(), QByteArray("read\n"));
}
