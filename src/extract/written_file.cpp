/*
 * Creates output files without replacing existing ones, and computes the SHA-256 values recorded
 * for them. writeNewFile lets the creation itself decide whether a name is free and moves on to
 * another when it is not.
 */
#include "extract/written_file.h"

#include "core/safe_write.h"
#include "extract/output_names.h"
#include "model/error_log.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>

namespace glintra {

namespace {
// Another writer racing for the same names gives up after this many turns.
constexpr int kNameAttempts = 16;
} // namespace

std::optional<Failure> writeNewFile(QString &path, QByteArrayView bytes, int createCode, int writeCode, int closeCode,
                                    QString *reason)
{
    // Taken from errno at once, before anything else can change it.
    const auto failed = [&](int code, const QString &why) {
        if (reason)
            *reason = why;
        return failureOf(code, path + QStringLiteral(": ") + why);
    };
    std::unique_ptr<QFile> file;
    for (int attempt = 0; attempt < kNameAttempts && !file; ++attempt) {
        file = createNewOutputFile(path);
        if (file)
            break;
        // Only a taken name is worth another try; a full disk or a missing permission would meet
        // the next name too.
        if (errno != EEXIST)
            return failed(createCode, systemErrorText(errno));
        path = MakeUniqueName(path);
    }
    // Reached without a file only when all 16 names were taken, so the reason is given as EEXIST.
    if (!file)
        return failed(createCode, systemErrorText(EEXIST));
    if (file->write(bytes.data(), bytes.size()) != bytes.size())
        return failed(writeCode, file->errorString());
    // QFile buffers writes, so a full disk may show only here; close() returns nothing that could
    // report it.
    if (!file->flush())
        return failed(closeCode, file->errorString());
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
