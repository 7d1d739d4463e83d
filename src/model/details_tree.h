#pragma once
// The file-details and thumbnail-details trees as plain nodes.

#include <QString>

#include <deque>
#include <functional>

namespace glintra {

// Where a node's raw value lies: the field's name, its offset and its length in bytes. The
// offset is absolute in the document, or in `file` when that is set (a cache entry an index
// row was looked up in). A field inside a compound-file stream also names the stream and its
// offset there, and keeps offset -1 when the file offset is not known.
struct FieldPlace {
    QString name;
    qint64 offset = -1;
    qint64 length = 0;
    QString file;              // empty: the document
    QString stream;            // empty: the field lies in the file itself
    qint64 streamOffset = -1;

    bool isKnown() const { return !name.isEmpty(); }
    // "data size — offset 0x1C, 4 bytes"; "data size — offset 0x1C in thumbcache_96.db, 4 bytes";
    // "width — offset 0x60C, 4 bytes (offset 0xC in stream 1)";
    // "width — offset 0xC in stream 1, 4 bytes". Empty for a node that is no raw value.
    QString description() const;
    // "@0x1C 4", "@0x1C in thumbcache_96.db 8", "@0xC in stream 1 4": the offset in hex and the
    // length in bytes, as a structure view shows them. Empty for a node that is no raw value.
    QString placeText() const;
    // The field's name and its place: "data size  @0x1C 4" (the details trees' second column).
    QString columnText() const;
};

// A field at offset in the file.
FieldPlace fieldAt(const QString &name, qint64 offset, qint64 length);

// A date in a node's text, written from a FILETIME in the locale of the moment: where it
// stands, so that a language switch writes it again in the new locale.
struct DateSpan {
    quint64 filetime = 0; // 0: the text holds no such date
    qsizetype at = 0;
    qsizetype length = 0;
};

struct DetailsNode {
    QString text;
    std::deque<DetailsNode> children; // deque: adding a node keeps references to earlier ones valid
    bool expanded = false;
    int imageIndex = -1;
    FieldPlace field;                 // set on nodes that show a raw value of the file
    DateSpan date;

    DetailsNode &addChild(const QString &childText);
    // Notes that the text shows dateText, written from filetime (its last occurrence); a text
    // without it is left unmarked.
    DetailsNode &withDate(quint64 filetime, const QString &dateText);
    DetailsNode &addChild(const QString &childText, FieldPlace place);
};

class DetailsTree {
public:
    const std::deque<DetailsNode> &roots() const { return roots_; }
    std::deque<DetailsNode> &roots() { return roots_; }
    bool isEmpty() const { return roots_.empty(); }

    DetailsNode &addRoot(const QString &text);
    DetailsNode &addRoot(const QString &text, FieldPlace place);
    void removeRoots(const QString &text);
    const DetailsNode *findRoot(const QString &text) const;
    void clear();

    // Set by a lookup that fills the tree before the header is shown; the next header keeps it.
    bool keepContents = false;
    // The node a window should scroll to and focus, as a root index; -1 for none.
    int focusRoot = -1;

    // Told after each change so that a view can rebuild; none in library use.
    std::function<void()> onChanged;
    void changed() const
    {
        if (onChanged)
            onChanged();
    }

    // Lines of the whole tree, indented by depth: for text output and tests.
    QStringList toLines() const;
    // The same, with each raw value as "name = text  @offset length".
    QStringList toFieldLines() const;

private:
    std::deque<DetailsNode> roots_;
};

} // namespace glintra
