#include "formats/searchdb/edb_reader_process.h"

#include "formats/searchdb/edb_wire.h"
#include "formats/searchdb/windows_edb.h"
#include "core/path_bytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace glintra {

namespace {

// The file header's database state (offset 52): 2 means the engine stopped without writing
// its logs back, so the newest changes may be missing from the pages.
constexpr qint64 kStateOffset = 52;
constexpr quint32 kDirtyShutdown = 2;

bool wasDirty(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kStateOffset))
        return false;
    const QByteArray state = file.read(4);
    return state.size() == 4 && qFromLittleEndian<quint32>(state.constData()) == kDirtyShutdown;
}

QString runningProgram()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absoluteFilePath();
}

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString edbReaderPath()
{
    const QString program = runningProgram();
    const QDir folder = QFileInfo(program).absoluteDir();
    const QString name = QString::fromLatin1(kEdbReaderName);
    for (const QString &candidate : {folder.filePath(name), folder.filePath(QStringLiteral(GLINTRA_EDB_READER_FROM_BIN "/") + name)})
        if (isProgram(candidate))
            return QDir::cleanPath(candidate);
    // Programs and tests run from the build tree find the reader where the build put it; an
    // installed program never looks there.
    const QString build = QStringLiteral(GLINTRA_BUILD_DIR "/");
    if (program.startsWith(build) && isProgram(QStringLiteral(GLINTRA_EDB_READER_IN_BUILD)))
        return QStringLiteral(GLINTRA_EDB_READER_IN_BUILD);
    return {};
}

#ifdef Q_OS_LINUX
namespace {

// Silence from the reader for this long means it is stuck (it reports progress every 1,024
// records, so an honest reader is never this quiet).
constexpr int kSilenceLimitMs = 60 * 1000;
// How often the wait looks at whether the caller cancelled.
constexpr int kPollMs = 100;
// The child's exit status when it could not become the reader.
constexpr int kNotStarted = 127;
// The reader sends each file's path and name once; more than this many bytes per byte of the
// file (and a floor for small files) is no honest output.
constexpr qint64 kOutputPerFileByte = 16;
constexpr qint64 kOutputFloor = 64 * 1024 * 1024;

// Moves fd above the standard streams, so that setting those up in the child never overwrites it.
int aboveStandardStreams(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

// Everything the child needs, made before the fork: after it, the child may only make
// async-signal-safe calls (another thread of the parent may hold a lock for ever in the copy).
struct Launch {
    QByteArray program, database;
    char *argv[3] = {};
    int input = -1;  // /dev/null
    int output = -1; // the pipe's writing end
    pid_t parent = 0;
    sigset_t noSignals;
    struct sigaction defaultAction = {};
};

[[noreturn]] void becomeReader(const Launch &l)
{
    ::sigprocmask(SIG_SETMASK, &l.noSignals, nullptr);
    // A reader whose parent stopped listening dies writing, rather than carrying on.
    ::sigaction(SIGPIPE, &l.defaultAction, nullptr);
    // The reader dies with its parent; a parent that died before the request took effect is
    // seen by the parent's id having changed.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != l.parent)
        ::_exit(kNotStarted);
    if (::dup2(l.input, STDIN_FILENO) < 0 || ::dup2(l.output, STDOUT_FILENO) < 0)
        ::_exit(kNotStarted);
    ::close_range(3, ~0U, 0);
    ::execv(l.argv[0], l.argv);
    ::_exit(kNotStarted);
}

struct Child {
    pid_t pid = -1;
    int output = -1; // the pipe's reading end
};

std::optional<Child> startReader(const QString &reader, const QString &path, QString &error)
{
    Launch l;
    l.program = pathBytes(reader);
    l.database = pathBytes(path);
    l.argv[0] = l.program.data();
    l.argv[1] = l.database.data();
    l.parent = ::getpid();
    sigemptyset(&l.noSignals);
    l.defaultAction.sa_handler = SIG_DFL;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    Child child{-1, aboveStandardStreams(fds[0])};
    l.output = aboveStandardStreams(fds[1]);
    l.input = aboveStandardStreams(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (child.output >= 0 && l.output >= 0 && l.input >= 0)
        child.pid = ::fork();
    const int err = errno;
    if (child.pid == 0)
        becomeReader(l);
    for (const int fd : {l.output, l.input})
        if (fd >= 0)
            ::close(fd);
    if (child.pid > 0)
        return child;
    if (child.output >= 0)
        ::close(child.output);
    error = QString::fromLocal8Bit(std::strerror(err));
    return std::nullopt;
}

// How the reading of the child's output ended.
enum class Ending { Finished, Closed, Silent, Cancelled, Broken, TooMuch };

struct Collected {
    Ending ending = Ending::Closed;
    QString failure; // the reader's own 'E' record
    qint64 received = 0;
};

// Takes each whole record in; true while the stream goes on.
bool takeRecords(edbwire::Parser &parser, Collected &c, SearchIndex &index, const SearchLoadControl &control)
{
    edbwire::Message m;
    for (;;) {
        switch (parser.next(m)) {
        case edbwire::Parser::Result::NeedMore: return true;
        case edbwire::Parser::Result::Broken: c.ending = Ending::Broken; return false;
        case edbwire::Parser::Result::Message: break;
        }
        switch (m.kind) {
        case edbwire::Message::Kind::File: index.add(m.id, std::move(m.file)); break;
        case edbwire::Message::Kind::Progress: control.report(m.done, m.total); break;
        case edbwire::Message::Kind::Failure: c.failure = m.text; [[fallthrough]];
        case edbwire::Message::Kind::End: c.ending = Ending::Finished; return false;
        }
    }
}

Collected collect(int fd, qint64 outputLimit, SearchIndex &index, const SearchLoadControl &control)
{
    Collected c;
    edbwire::Parser parser;
    QElapsedTimer quiet;
    quiet.start();
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        if (control.stop())
            return {Ending::Cancelled, {}, c.received};
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (quiet.elapsed() >= kSilenceLimitMs)
                return {Ending::Silent, {}, c.received};
            continue;
        }
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return c;
        quiet.restart();
        if ((c.received += n) > outputLimit)
            return {Ending::TooMuch, {}, c.received};
        parser.feed(buffer.data(), n);
        if (!takeRecords(parser, c, index, control))
            return c;
    }
}

QString endingText(const Collected &c, int status, const QString &reader)
{
    switch (c.ending) {
    case Ending::Finished: return c.failure;
    case Ending::Cancelled: return searchLoadCancelledText();
    case Ending::Silent: return QStringLiteral("damaged ESE database: the reader made no progress for %1 s").arg(kSilenceLimitMs / 1000);
    case Ending::Broken: return QStringLiteral("damaged ESE database: the reader's output is not in its form");
    case Ending::TooMuch: return QStringLiteral("damaged ESE database: the reader sent more than a database of this size holds");
    case Ending::Closed: break;
    }
    if (c.received == 0 && WIFEXITED(status) && WEXITSTATUS(status) == kNotStarted)
        return QStringLiteral("cannot start the ESE reader %1").arg(reader);
    if (WIFSIGNALED(status))
        return QStringLiteral("damaged ESE database: the reader stopped on it (signal %1)").arg(WTERMSIG(status));
    return QStringLiteral("damaged ESE database: the reader stopped on it");
}

// Reads in the reader program; the text of what went wrong, or nothing.
QString readIsolated(const QString &path, const SearchLoadControl &control, SearchIndex &index)
{
    const QString reader = edbReaderPath();
    if (reader.isEmpty())
        return QStringLiteral("cannot read ESE databases: %1 is not installed beside this program").arg(QLatin1String(kEdbReaderName));
    QString error;
    const auto child = startReader(reader, path, error);
    if (!child)
        return QStringLiteral("cannot start the ESE reader: %1").arg(error);
    const qint64 limit = kOutputFloor + kOutputPerFileByte * std::max<qint64>(QFileInfo(path).size(), 0);
    const Collected c = collect(child->output, limit, index, control);
    ::close(child->output);
    if (c.ending != Ending::Finished)
        ::kill(child->pid, SIGKILL);
    int status = 0;
    while (::waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    return endingText(c, status, reader);
}

} // namespace
#endif

SearchIndexLoad loadWindowsEdb(const QString &path, const SearchLoadControl &control)
{
    auto index = std::make_shared<SearchIndex>();
    index->sourcePath = path;
    index->formatName = QStringLiteral("ESE");
#ifdef Q_OS_LINUX
    QString failure = readIsolated(path, control, *index);
#else
    QString failure = readWindowsEdbHere(pathBytes(path), [&](const ThumbnailCacheId &id, IndexedFile file) { index->add(id, std::move(file)); });
#endif
    if (failure.isEmpty())
        return {std::move(index), {}};
    if (failure == searchLoadCancelledText())
        return {nullptr, failure, true};
    if (wasDirty(path))
        failure += QStringLiteral(" (the database was not shut down cleanly; run esentutl /r, then /p if needed, on a copy)");
    return {nullptr, failure};
}

} // namespace glintra
