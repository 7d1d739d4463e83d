/*
 * Carries out shred, copy and move on files, and the commands that run them for a found row. The
 * low-level operations return a FileResult with the failing step and its errno; the row commands
 * turn that into a message, update the found list and reset the view when the open document is
 * gone. A move is a copy followed by a shred of the source, so the source is touched only once the
 * copy has succeeded. Paths are checked before use and again on the opened descriptor, because a
 * name may lead to another file by then.
 */
#include "search/file_operations.h"

#include "core/path_bytes.h"
#include "core/safe_write.h"
#include "formats/recyclebin/info2.h"
#include "model/viewer_state.h"
#include "search/folder_walk.h"
#include "search/search_session.h"
#include "search/search_texts.h"
#include "viewer/open_document.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glintra {

namespace {

using namespace search_text;

// The default argument reads errno at the point of the call, so no other system call may come
// between the failing one and this.
FileResult failed(int code, int errorNumber = errno) { return {code, errorNumber}; }

// A busy cursor for the length of a shred.
struct BusyCursor {
    explicit BusyCursor(ViewHost *host) : host_(host) { if (host_) host_->setBusyCursor(true); }
    ~BusyCursor() { if (host_) host_->setBusyCursor(false); }
    ViewHost *host_;
};

// Writes zeros over the open file, block by block, each forced to disk.
int overwriteWithZeros(int fd, qint64 size, Progress *progress)
{
    static const std::vector<char> zeros(4096, 0);
    // A file of 10000 bytes takes writes of 4096, 4096 and 1808 bytes; an empty one takes none and
    // is Done at once.
    for (qint64 done = 0; done < size;) {
        qint64 n = std::min<qint64>(qint64(zeros.size()), size - done);
        if (::pwrite(fd, zeros.data(), size_t(n), done) != n)
            return shred_code::Write;
        // Flushing each block means the zeros are handed to the disk before unlinkat can drop the
        // file; without it, a deleted file's blocks might never be overwritten.
        if (::fdatasync(fd) != 0)
            return shred_code::Flush;
        done += n;
        if (progress)
            progress->pump();
    }
    return shred_code::Done;
}

} // namespace

FileResult ShredFile(const QString &path, Progress *progress)
{
    // By the folder's descriptor where the path is longer than the system takes.
    const PathAt at(path);
    struct stat st {};
    if (!at.valid() || ::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(shred_code::Missing, at.valid() ? errno : at.error());
    // Overwriting through a link would zero whatever it points to, and a device or FIFO is
    // no file of ours.
    if (!S_ISREG(st.st_mode))
        return failed(shred_code::Link, 0);
    // Clearing read-only; AT_SYMLINK_NOFOLLOW keeps a link swapped in meanwhile untouched.
    if (::fchmodat(at.dir(), at.name(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(errno == EOPNOTSUPP ? shred_code::Link : shred_code::Attributes);
    // O_NOFOLLOW makes a link fail with ELOOP, which is reported as Link. O_NONBLOCK keeps the
    // open from waiting should something other than a regular file have taken the name.
    int fd = ::openat(at.dir(), at.name(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(errno == ELOOP ? shred_code::Link : shred_code::Open);
    struct stat opened {};
    // Device and inode must match the file examined above; otherwise another file has taken the
    // name since, and it is left unwritten and reported as EBUSY.
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(fd);
        return failed(shred_code::Open, EBUSY);
    }
    // The size comes from the open descriptor, not the earlier look at the path, so it is current
    // when writing starts.
    int code = overwriteWithZeros(fd, opened.st_size, progress);
    // Saved before close, which may set errno itself.
    int writeError = errno;
    if (::close(fd) != 0 && code == shred_code::Done)
        return failed(shred_code::Close);
    if (code != shred_code::Done)
        return failed(code, writeError);
    // unlink removes a link put in place since, never its target.
    if (::unlinkat(at.dir(), at.name(), 0) != 0)
        return failed(shred_code::Delete);
    return {};
}

bool ConfirmFileAction(ViewHost &host, const QString &path, const QString &prompt)
{
    // Only Yes counts as consent; each other answer leaves the file alone.
    return host.messageBox(prompt + QStringLiteral("\n\n") + path, MessageIcon::Question, MessageButtons::YesNoDefaultNo)
        == MessageAnswer::Yes;
}

namespace {

// Removes an existing destination after the user's Yes; never follows a link there.
FileResult clearDestination(const QString &destination, bool confirm, ViewHost &host, const QString &prompt)
{
    const PathAt at(destination);
    struct stat st {};
    // A failed look counts as nothing to clear. If the cause is something else, such as a folder
    // that cannot be reached, creating the destination is left to report it.
    if (!at.valid() || ::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (!S_ISREG(st.st_mode))
        return failed(copy_code::Link, 0);
    if (confirm && !ConfirmFileAction(host, destination, prompt))
        return failed(copy_code::Declined, 0);
    if (::fchmodat(at.dir(), at.name(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(copy_code::DestinationAttributes);
    if (::unlinkat(at.dir(), at.name(), 0) != 0)
        return failed(copy_code::DestinationDelete);
    return {};
}

bool copyBlocks(int from, QFile &to, qint64 size, Progress *progress)
{
    std::vector<char> block(32768);
    // Blocks per progress step, one percent of the total: 32768000 bytes are 1000 blocks, so the
    // bar moves every 10. The size serves only this; the loop itself runs until read returns 0, so
    // a file that grows meanwhile is copied to its end.
    qint64 stride = qint64(double(size) / 32768 * 0.01), counter = 0;
    int step = 0;
    for (;;) {
        ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (to.write(block.data(), n) != n)
            return false;
        if (progress && progress->active() && ++counter >= stride) {
            counter = 0;
            // The bar only moves forward, and min holds it at 100 however many steps are counted.
            if (++step > progress->position())
                progress->set(std::min(step, 100));
        }
        if (progress)
            progress->pump();
    }
}

} // namespace

FileResult CopyFileWithProgress(const QString &source, const QString &destination, bool confirmOverwrite,
                                ViewHost &host, const QString &overwritePrompt, Progress *progress)
{
    // The source is looked at first, so that an existing destination is never removed for a
    // copy that cannot happen.
    struct stat st {};
    if (statPath(source, &st) != 0)
        return failed(copy_code::SourceAttributes);
    struct stat there {};
    // Compares device and inode, not the paths, so a hard link or another spelling of the path is
    // caught too. This has to come before clearDestination, which would delete the source's name.
    if (statPath(destination, &there) == 0 && there.st_dev == st.st_dev && there.st_ino == st.st_ino)
        return failed(copy_code::SameFile, 0);
    if (FileResult r = clearDestination(destination, confirmOverwrite, host, overwritePrompt); !r.ok())
        return r;
    int in = openPath(source, O_RDONLY | O_NONBLOCK);
    if (in < 0)
        return failed(copy_code::SourceOpen);
    struct stat opened {};
    // Checked again on the descriptor, since the path may have changed after the first look; from
    // here on size, mode and times come from this file.
    if (::fstat(in, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(in);
        return failed(copy_code::SourceOpen, EINVAL);
    }
    // createNewOutputFile creates only where nothing is, not even a link planted since.
    auto out = createNewOutputFile(destination);
    if (!out) {
        // Kept before close can change errno; it decides between a refused link or existing file
        // and a plain creation failure.
        int e = errno;
        ::close(in);
        return failed(e == EEXIST || e == ELOOP ? copy_code::Link : copy_code::DestinationCreate, e);
    }
    host.repaint();
    if (progress)
        progress->begin(0, 100);
    bool copied = copyBlocks(in, *out, opened.st_size, progress);
    int e = errno;
    ::close(in);
    // flush stands first so that it runs even after a failed copy; a failed flush turns a complete
    // copy into a failure, as buffered data did not reach the file.
    copied = out->flush() && copied;
    if (copied) {
        ::fchmod(out->handle(), opened.st_mode & 07777);
        // A copy (and so a move) keeps the file's own times: the modification time is evidence,
        // and the access time as it was before this copy read the file.
        const struct timespec times[2] = {opened.st_atim, opened.st_mtim};
        ::futimens(out->handle(), times);
    }
    out->close();
    if (progress)
        progress->end();
    // A failure that left no errno is reported as EIO, so that errorNumber is not mistaken for a
    // refusal of our own.
    return copied ? FileResult{} : failed(copy_code::Transfer, e ? e : EIO);
}

QString fileResultMessage(const FileResult &result, const QString &path, const UiTexts &texts)
{
    // Shred and copy codes share no failure number, so one function can serve both. An errorNumber
    // of 0 marks a refusal, which has no system message to show.
    if (result.code == copy_code::SameFile && result.errorNumber == 0)
        return texts(TxtRefusedSameFile).arg(path);
    bool linkRefused = (result.code == shred_code::Link || result.code == copy_code::Link) && result.errorNumber == 0;
    if (linkRefused || result.errorNumber == ELOOP || result.errorNumber == EEXIST)
        return texts(TxtRefusedLink).arg(path);
    return searchErrorMessage(result.errorNumber);
}

QString foundFileDestination(const QString &folder, const TdbList &record)
{
    // A found file's name is its own, backslashes and all; only a Recycle Bin row's former
    // Windows path is split to get its file name.
    const QString ownName = record.fullPath.mid(record.fullPath.lastIndexOf(u'/') + 1);
    // A found file named a\b.db equals its display name and is kept whole; a Recycle Bin row
    // showing C:\Pics\Thumbs.db differs from its stored name and gives Thumbs.db.
    QString name = record.displayName == ownName ? ownName : windowsFileName(record.displayName);
    // These would name the folder itself or its parent; the empty result makes copyRow fail before
    // any file is touched.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {};
    // Avoids a doubled slash: "/" gives "/Thumbs.db", "/tmp" gives "/tmp/Thumbs.db".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void UpdateFoundRow(SearchPanelState &panel, const QString &path, bool remove)
{
    int row = panel.found.find(path);
    if (remove) {
        panel.found.removeRow(row);
        return;
    }
    auto record = foundFileRecord(path);
    // Refreshes a path already listed; a copy's destination that is not in the list is not added.
    if (row >= 0 && record)
        panel.found.update(row, *record);
}

namespace {

const TdbList *recordOf(const SearchPanelState &panel, int row)
{
    return row >= 0 && row < panel.found.rowCount() ? &panel.found.row(row) : nullptr;
}

void showFailure(SessionState &session, const FileResult &r, const QString &path)
{
    session.host->messageBox(fileResultMessage(r, path, session.texts), MessageIcon::Error, MessageButtons::Ok);
}

void showDone(SessionState &session)
{
    session.host->messageBox(session.ui(OperationComplete), MessageIcon::Information, MessageButtons::Ok);
}

// The copy shared by copy and move; false when it failed (shown) or was declined (silent).
bool copyRow(SessionState &session, const TdbList &record, const QString &destination)
{
    if (destination.isEmpty()) {
        showFailure(session, failed(copy_code::DestinationCreate, EINVAL), destination);
        return false;
    }
    FileResult r = CopyFileWithProgress(record.fullPath, destination, true, *session.host,
                                        session.ui(ConfirmFileOverwrite), session.progress.get());
    // Link and SameFile concern the destination, so the message names it; other failures name the
    // source.
    if (!r.ok() && r.code != copy_code::Declined)
        showFailure(session, r, r.code == copy_code::Link || r.code == copy_code::SameFile ? destination : record.fullPath);
    return r.ok();
}

} // namespace

bool CopySelectedTo(SearchPanelState &panel, SessionState &session, int row, const QString &folder)
{
    const TdbList *record = recordOf(panel, row);
    if (!record)
        return false;
    QString destination = foundFileDestination(folder, *record);
    if (!copyRow(session, *record, destination))
        return false;
    // Matters when the copy replaced a file that is itself a found row, whose size and date are
    // now out of date.
    UpdateFoundRow(panel, destination, false);
    showDone(session);
    return true;
}

bool MoveSelectedTo(ViewerState &state, int row, const QString &folder)
{
    const TdbList *found = recordOf(state, row);
    if (!found)
        return false;
    // Copied because recordOf points into the panel's rows, and the row is removed below while its
    // path is still in use.
    TdbList record = *found;
    // The source is shredded after the copy, so a link there is refused before anything is copied.
    struct stat st {};
    // A failed look is let through: the copy examines the source again and reports the error with
    // its errno.
    if (statPath(record.fullPath, &st, false) == 0 && !S_ISREG(st.st_mode)) {
        showFailure(state, failed(shred_code::Link, 0), record.fullPath);
        return false;
    }
    if (!copyRow(state, record, foundFileDestination(folder, record)))
        return false;
    // If this fails, the copy stays at the destination and the row stays listed, though the move
    // returns false.
    FileResult r = ShredFile(record.fullPath, state.progress.get());
    if (!r.ok()) {
        showFailure(state, r, record.fullPath);
        return false;
    }
    if (record.fullPath == state.documentPath)
        ResetDocumentView(state);
    UpdateFoundRow(state, record.fullPath, true);
    showDone(state);
    return true;
}

bool ShredSelected(ViewerState &state, int row)
{
    const TdbList *found = recordOf(state, row);
    if (!found)
        return false;
    // A copy of the path, since it is still needed after UpdateFoundRow has removed the row.
    QString path = found->fullPath;
    if (!ConfirmFileAction(*state.host, path, state.ui(ConfirmFileShred)))
        return false;
    state.host->repaint();
    FileResult r;
    {
        // The inner block ends the busy cursor before a message box can appear, on failure as on
        // success.
        BusyCursor busy(state.host);
        r = ShredFile(path, state.progress.get());
    }
    if (!r.ok()) {
        showFailure(state, r, path);
        return false;
    }
    UpdateFoundRow(state, path, true);
    // The view is reset because the document it reads from no longer exists.
    if (path == state.documentPath)
        ResetDocumentView(state);
    showDone(state);
    return true;
}

QStringList ShredTemporaryFiles(SessionState &session)
{
    if (session.temporaryFiles.isEmpty())
        return {};
    // Qualified because the text number and this function share a name. Any answer but Yes leaves
    // the recorded list as it is.
    if (session.host->messageBox(session.ui(search_text::ShredTemporaryFiles), MessageIcon::Question, MessageButtons::YesNoDefaultNo)
        != MessageAnswer::Yes)
        return {};
    QStringList names = session.temporaryFiles;
    // A file recorded twice is shredded once, so progress counts distinct files.
    names.removeDuplicates();
    session.progress->begin(0, int(names.size()));
    QStringList failedNames;
    for (int i = 0; i < names.size(); ++i) {
        FileResult r = ShredFile(names[i], session.progress.get());
        // A file gone already (deleted by its viewer) needs no shredding.
        if (!r.ok() && r.code != shred_code::Missing)
            failedNames << names[i];
        session.progress->set(i + 1);
        session.progress->pump();
    }
    if (!failedNames.isEmpty()) {
        QString folder = QFileInfo(failedNames.first()).absolutePath();
        session.host->messageBox(session.ui(SomeFilesNotDeleted) + QStringLiteral("!\n") + session.ui(TxtDirectoryName) + QStringLiteral(": \n") + folder
                                   + QStringLiteral("\n") + session.ui(TxtFiles) + QStringLiteral(": \n") + failedNames.join(u'\n') + u'\n',
                               MessageIcon::Warning, MessageButtons::Ok);
    }
    session.progress->end();
    // Cleared even when some files failed, so a second call asks nothing; the returned names are
    // then the only record of them.
    session.temporaryFiles.clear();
    return failedNames;
}

} // namespace glintra
