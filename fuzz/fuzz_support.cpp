/*
 * Gives the file harnesses their process setup, a scratch folder and a scripted tour of an opened
 * document. A harness writes its input through ScratchFiles, opens the returned path into a
 * ViewerState and passes that to exerciseDocument. The folder belongs to the process, not to one
 * ScratchFiles object, so destroying any of them empties it for all.
 */
#include "fuzz_support.h"

#include "harnesses.h"
#include "model/viewer_state.h"
#include "viewer/document_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>

#include <signal.h>
#include <unistd.h>

namespace glintra::fuzz {

namespace {

// Selecting costs a full details build; a few rows reach every path a selection has.
constexpr int kSelectedRows = 3;
const QSize kPreviewArea(320, 240);

void dropQtMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

const QString kFolderPrefix = QStringLiteral("glintra-fuzz-");

// A process that crashed (or was stopped at a timeout) ends without its destructors and leaves
// its folder, named after its process id, behind: the next process removes those.
void removeFoldersOfEndedProcesses()
{
    QDir temp(QDir::tempPath());
    for (const QString &name : temp.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs)) {
        bool numeric = false;
        // A folder named glintra-fuzz-4711-AbCdEf gives 4711; a name without a number there is
        // left alone.
        const pid_t pid = pid_t(name.mid(kFolderPrefix.size()).section(QLatin1Char('-'), 0, 0).toLong(&numeric));
        // Signal 0 sends nothing and only tests for the process. Failing with EPERM means it
        // exists under another user, so only ESRCH allows the removal. Zero and negative ids would
        // address process groups.
        if (numeric && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QDir(temp.filePath(name)).removeRecursively();
    }
}

QTemporaryDir &privateFolder()
{
    // Made on first use and removed at a normal exit. The process id must stay right after the
    // prefix, where removeFoldersOfEndedProcesses reads it.
    static QTemporaryDir dir(QDir::tempPath() + QLatin1Char('/') + kFolderPrefix + QString::number(::getpid())
                             + QStringLiteral("-XXXXXX"));
    return dir;
}

// The view must be that of row 0, the row every size is shown for.
void chooseEveryIndexSize(ViewerState &state, const IndexRowView &view)
{
    const IndexLayout *layout = documentReader(state).indexLayout();
    if (!layout)
        return;
    for (int n = 0; n < view.sizes.count; ++n)
        if (view.sizes.offsets[size_t(n)] != 0)
            showIndexRowSize(state, 0, *layout, n, kPreviewArea);
}

void readEveryRow(ViewerState &state)
{
    // The pictures are dropped, as only making them matters here. The last row is inclusive, so an
    // empty list passes 0 to -1.
    forEachRowPicture(state, state, 0, state.list.rowCount() - 1, [](int, int, const QImage &) {});
    const auto session = documentReader(state).openSession(state, state);
    for (int i = 0; i < state.list.rowCount(); ++i)
        if (const TAList *record = state.list.row(i).record.get())
            session->bytes(*record);
}

} // namespace

void initialiseHarnesses()
{
    qInstallMessageHandler(dropQtMessage);
    removeFoldersOfEndedProcesses();
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "glintra-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

ScratchFiles::~ScratchFiles() { removeAll(); }

QString ScratchFiles::folder()
{
    // Empty when the folder could not be made: nothing is then written or removed anywhere.
    return privateFolder().isValid() ? privateFolder().path() : QString();
}

QString ScratchFiles::write(const QString &name, const QByteArray &bytes)
{
    if (folder().isEmpty())
        return {};
    const QString path = folder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

bool ScratchFiles::link(const QString &existingPath, const QString &name)
{
    if (folder().isEmpty())
        return false;
    const QString path = folder() + QLatin1Char('/') + name;
    // Fails when the name is already taken. Both names share one content, so a write through
    // either changes both.
    return ::link(QFile::encodeName(existingPath).constData(), QFile::encodeName(path).constData()) == 0;
}

void ScratchFiles::removeAll()
{
    if (folder().isEmpty())
        return;
    QDir dir(folder());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

void exerciseDocument(ViewerState &state)
{
    readEveryRow(state);
    const int rows = std::min(state.list.rowCount(), kSelectedRows);
    for (int row = 0; row < rows; ++row) {
        const IndexRowView view = showListRow(state, row, kPreviewArea);
        if (row == 0)
            chooseEveryIndexSize(state, view);
    }
}

} // namespace glintra::fuzz
