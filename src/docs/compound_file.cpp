/*
 * Opens OLE compound files through libgsf and hands out the streams of their top level as bytes.
 * Opening goes in stages: a folder check, a look at the first eight bytes, then libgsf's own
 * parse. The first stage that fails sets a storage error code, with the system's or libgsf's
 * message as detail where there is one, and no file is handed back. From an opened file a stream
 * is found by name and then read at chosen offsets. The file object and each stream object hold
 * one GObject reference, dropped on destruction.
 */
#include "compound_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace glintra {

// Codes without a case give a null string, STG_E_DOCFILECORRUPT among them, so for a file libgsf
// rejects the only text is the result's detail.
QString stgErrorMessage(quint32 code)
{
    switch (code) {
    case STG_E_INVALIDFUNCTION: return QStringLiteral("STGM_DELETEONRELEASE specified in the grfMode parameter");
    case STG_E_FILENOTFOUND: return QStringLiteral("The specified file does not exist");
    case STG_E_TOOMANYOPENFILES: return QStringLiteral("The storage object was not opened because there are too many open files");
    case STG_E_ACCESSDENIED:
        return QStringLiteral("Try later, please. Insufficient access to open file. Exclusions specified without read-write "
                              "permissions or attempt to open file with conflicting permissions to a simultaneous open");
    case STG_E_INSUFFICIENTMEMORY: return QStringLiteral("The storage object was not opened due to a lack of memory");
    case STG_E_INVALIDPOINTER: return QStringLiteral("Bad pointer in one of the parameters: snbExclude, pwcsName, pstgPriority, or ppStgOpen");
    case STG_E_FILEALREADYEXISTS: return QStringLiteral("The file exists but is not a storage object");
    case STG_E_INVALIDNAME: return QStringLiteral("Bad name in the pwcsName parameter or the snbExclude parameter");
    case STG_E_INVALIDFLAG: return QStringLiteral("Bad flag combination in the grfMode parameter");
    case STG_E_OLDFORMAT:
        return QStringLiteral("The storage object being opened was created by the Beta 1 storage provider. This format is no longer supported");
    case STG_E_OLDDLL: return QStringLiteral("The DLL being used to open this storage object is a version prior to the one used to create it");
    default: return {};
    }
}

// Takes over the caller's reference without adding one; the destructor drops it.
CompoundStream::CompoundStream(GsfInput *input) : input_(input) {}

CompoundStream::~CompoundStream()
{
    g_object_unref(input_);
}

qint64 CompoundStream::size() const
{
    return qint64(gsf_input_size(input_));
}

QByteArray CompoundStream::read(qint64 offset, qint64 maxBytes) const
{
    const qint64 total = size();
    if (offset < 0 || offset >= total || maxBytes <= 0)
        return {};
    // Clamped to the stream's end: with 100 bytes in all, offset 90 and maxBytes 64 give 10.
    const qint64 count = std::min(maxBytes, total - offset);
    QByteArray out(qsizetype(count), Qt::Uninitialized);
    // gsf_input_seek returns true on failure. It moves the position kept in input_, although this
    // method is const, so two threads must not read one stream at once.
    if (gsf_input_seek(input_, gsf_off_t(offset), G_SEEK_SET))
        return {};
    // Read in pieces: a stream whose last sector is missing still yields what lies before it.
    constexpr qint64 kChunk = 64 * 1024;
    qint64 done = 0;
    while (done < count) {
        const qint64 n = std::min(kChunk, count - done);
        if (!gsf_input_read(input_, size_t(n), reinterpret_cast<guint8 *>(out.data() + done)))
            break;
        done += n;
    }
    // gsf_input_read gives all n bytes or null, so a failure drops its whole piece: if the third
    // piece of a 150,000-byte read fails, 131,072 bytes are returned.
    out.truncate(qsizetype(done));
    return out;
}

static quint32 codeForErrno(int err)
{
    switch (err) {
    case ENOENT: case ENOTDIR: return STG_E_FILENOTFOUND;
    case EACCES: case EPERM: return STG_E_ACCESSDENIED;
    case EMFILE: case ENFILE: return STG_E_TOOMANYOPENFILES;
    case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
    default: return STG_E_DOCFILECORRUPT;
    }
}

// Classifies what the storage service would say before libgsf parses anything.
static quint32 precheck(const QString &path, QString &detail)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        detail = QString::fromLocal8Bit(std::strerror(errno));
        return codeForErrno(errno);
    }
    unsigned char magic[8] = {};
    const ssize_t n = ::read(fd, magic, sizeof magic);
    ::close(fd);
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // A file shorter than eight bytes fails here too, an empty one included; detail stays empty,
    // as no system call need have failed.
    if (n != 8 || std::memcmp(magic, kSignature, 8) != 0)
        return STG_E_FILEALREADYEXISTS;
    return STG_OK;
}

CompoundFile::OpenResult CompoundFile::open(const QString &path)
{
    // gsf_init must run before any other libgsf call; call_once keeps threads opening their first
    // files together from running it twice.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });

    OpenResult result;
    if (QFileInfo(path).isDir()) {
        result.code = STG_E_FILEALREADYEXISTS;
        return result;
    }
    result.code = precheck(path, result.detail);
    if (result.code != STG_OK)
        return result;

    GError *err = nullptr;
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(path).constData(), &err);
    if (!input) {
        result.code = STG_E_DOCFILECORRUPT;
        result.detail = err ? QString::fromUtf8(err->message) : QString();
        g_clear_error(&err);
        return result;
    }
    // err is still null here, as GLib requires of an error pointer passed in, because the call
    // above succeeded.
    GsfInfile *infile = gsf_infile_msole_new(input, &err);
    // The infile holds its own reference to the input, so ours is dropped whether or not the parse
    // succeeded.
    g_object_unref(input);
    if (!infile) {
        result.code = STG_E_DOCFILECORRUPT;
        result.detail = err ? QString::fromUtf8(err->message) : QString();
        g_clear_error(&err);
        return result;
    }
    result.file.reset(new CompoundFile(infile));
    return result;
}

CompoundFile::~CompoundFile()
{
    g_object_unref(infile_);
}

// Lists every direct child, sub-storages included, so a name from here may still get null from
// openStream.
QStringList CompoundFile::streamNames() const
{
    QStringList names;
    const int n = gsf_infile_num_children(infile_);
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(gsf_infile_name_by_index(infile_, i));
    return names;
}

std::unique_ptr<CompoundStream> CompoundFile::openStream(const QString &name) const
{
    const QByteArray wanted = name.toUtf8();
    const int n = gsf_infile_num_children(infile_);
    for (int i = 0; i < n; ++i) {
        const char *child = gsf_infile_name_by_index(infile_, i);
        // Only ASCII letters are compared without case: "Catalog" finds "CATALOG", while other
        // characters must match byte for byte. The first match decides, even if it turns out
        // unusable.
        if (child && g_ascii_strcasecmp(child, wanted.constData()) == 0) {
            GsfInput *input = gsf_infile_child_by_index(infile_, i);
            if (!input)
                return nullptr;
            // A sub-storage is not a stream.
            if (GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0) {
                // The child came with a reference of its own, which no CompoundStream will take
                // over on this path.
                g_object_unref(input);
                return nullptr;
            }
            return std::make_unique<CompoundStream>(input);
        }
    }
    return nullptr;
}

} // namespace glintra
