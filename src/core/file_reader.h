#pragma once
// Reads byte ranges of a file by offset, one system call each: the cache walks read a few
// header bytes per entry and never the images between them.

#include <QByteArray>
#include <QString>

namespace glintra {

class FileReader {
public:
    FileReader() = default;
    explicit FileReader(const QString &path) { open(path); }
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // Opens for reading; false with errorNumber() set on failure.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int errorNumber() const { return error_; }
    qint64 size() const { return size_; }
    // Up to length bytes from offset; fewer at the end of the file, none past it or on error.
    QByteArray readAt(qint64 offset, qint64 length) const;

private:
    int fd_ = -1;
    qint64 size_ = 0;
    mutable int error_ = 0;
};

} // namespace glintra
