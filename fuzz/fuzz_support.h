#pragma once
// What the file harnesses share: one private folder per process for the input files, emptied
// after every input, and the walk over an opened document that a window or the CLI would make.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace glintra {
struct ViewerState;
}

namespace glintra::fuzz {

inline QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The files of one input. They live in the process's private folder under fixed names, so no
// name is made per input, and the destructor removes them all: nothing of one input is left
// for the next, and a crash input replays alone.
class ScratchFiles {
public:
    ScratchFiles() = default;
    ScratchFiles(const ScratchFiles &) = delete;
    ScratchFiles &operator=(const ScratchFiles &) = delete;
    ~ScratchFiles();

    static QString folder();
    // Writes bytes as folder()/name and gives its path; empty when the write failed.
    QString write(const QString &name, const QByteArray &bytes);
    // A second name for a file written before (a hard link, so no bytes are copied).
    bool link(const QString &existingPath, const QString &name);
    void removeAll();
};

// What a user does with an open document: every row's picture and bytes through one session,
// the first rows selected, and for an index row every cached size chosen in turn.
void exerciseDocument(ViewerState &state);

} // namespace glintra::fuzz
