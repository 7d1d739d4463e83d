#include "extract/written_file.h"

#include "core/safe_write.h"
#include "extract/output_names.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>

namespace glintra {

namespace {
// Another writer racing for the same names gives up after this many turns.
constexpr int kNameAttempts = 16;
} // namespace

std::optional<Failure> writeNewFile(QString &path, QByteArrayView bytes, int createCode, int writeCode, int closeCode)
{
    std::unique_ptr<QFile> file;
    for (int attempt = 0; attempt < kNameAttempts && !file; ++attempt) {
        file = createNewOutputFile(path);
        if (file)
            break;
        if (errno != EEXIST)
            return failureOf(createCode, path);
        path = MakeUniqueName(path);
    }
    if (!file)
        return failureOf(createCode, path);
    if (file->write(bytes.data(), bytes.size()) != bytes.size())
        return failureOf(writeCode, path);
    if (!file->flush())
        return failureOf(closeCode, path);
    file->close();
    return std::nullopt;
}

QByteArray sha256Of(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

} // namespace glintra
