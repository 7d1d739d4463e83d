#pragma once
// A file an extraction wrote, with where its bytes came from: one line of the manifest, so
// that an examiner can check every file against the evidence.

#include "core/failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace glintra {

struct WrittenFile {
    QString path;
    QString source;      // the file the bytes were read from (the document, or a cache beside an index)
    QString stream;      // the compound-file stream, for a Thumbs.db entry; empty otherwise
    qint64 offset = -1;  // where the bytes lie in source; -1 for a stream
    qint64 size = 0;     // bytes read from source
    QByteArray sha256;   // of the file as written
};

// Writes bytes into a new file at path, or, when something is there by then, at the next free
// MakeUniqueName variant (path is updated); never replaces a file and never follows a link.
// The failure's code is createCode, writeCode or closeCode, its detail the path and the system's
// reason; reason, when given, receives that reason alone ("Permission denied").
std::optional<Failure> writeNewFile(QString &path, QByteArrayView bytes, int createCode, int writeCode, int closeCode,
                                    QString *reason = nullptr);
QByteArray sha256Of(QByteArrayView bytes);
// The SHA-256 of a file's content; empty when it cannot be read.
QByteArray sha256OfFile(const QString &path);

} // namespace glintra
