/*
 * Builds trees of detail nodes and turns them, and the places of raw values, into text. Nodes are
 * appended through addRoot and addChild, whose returned references let a caller go on to fill in
 * children or a date. toLines and toFieldLines walk the finished tree through appendLines, which
 * takes its offset text from FieldPlace. Nothing here calls changed(), so the code that edits a
 * tree has to call it once the edit is complete.
 */
#include "model/details_tree.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace glintra {

namespace {

QString hexOffset(qint64 offset)
{
    return QStringLiteral("0x") + QString::number(offset, 16).toUpper();
}

QString byteCount(qint64 length)
{
    return QString::number(length) + (length == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

} // namespace

QString FieldPlace::description() const
{
    if (!isKnown())
        return {};
    const QString head = name + QStringLiteral(" \u2014 offset ");
    const QString inStream = QStringLiteral(" in stream ") + stream;
    // With no file offset the stream position is the only usable one; going on would print the -1
    // placeholder as an offset.
    if (!stream.isEmpty() && offset < 0)
        return head + hexOffset(streamOffset) + inStream + QStringLiteral(", ") + byteCount(length);
    QString text = head + hexOffset(offset);
    if (!file.isEmpty())
        text += QStringLiteral(" in ") + QFileInfo(file).fileName();
    text += QStringLiteral(", ") + byteCount(length);
    if (!stream.isEmpty())
        text += QStringLiteral(" (offset ") + hexOffset(streamOffset) + inStream + QLatin1Char(')');
    return text;
}

QString FieldPlace::placeText() const
{
    if (!isKnown())
        return {};
    QString text(QLatin1Char('@'));
    if (offset < 0 && !stream.isEmpty())
        text += hexOffset(streamOffset) + QStringLiteral(" in stream ") + stream;
    else
        text += hexOffset(offset);
    if (!file.isEmpty())
        text += QStringLiteral(" in ") + QFileInfo(file).fileName();
    return text + QLatin1Char(' ') + QString::number(length);
}

QString FieldPlace::columnText() const
{
    return isKnown() ? name + QStringLiteral("  ") + placeText() : QString();
}

FieldPlace fieldAt(const QString &name, qint64 offset, qint64 length)
{
    FieldPlace place;
    place.name = name;
    place.offset = offset;
    place.length = length;
    return place;
}

DetailsNode &DetailsNode::withDate(quint64 filetime, const QString &dateText)
{
    // lastIndexOf finds an empty string at the end of a text, so an empty dateText is turned into
    // "not found" here.
    const qsizetype at = dateText.isEmpty() ? -1 : text.lastIndexOf(dateText);
    // When either test fails, date keeps what it held. For the text "Modified: 1.2.2024" and the
    // dateText "1.2.2024" the span starts at 10 and is 8 long.
    if (filetime != 0 && at >= 0)
        date = {filetime, at, dateText.size()};
    return *this;
}

DetailsNode &DetailsNode::addChild(const QString &childText)
{
    return addChild(childText, {});
}

DetailsNode &DetailsNode::addChild(const QString &childText, FieldPlace place)
{
    // The initialiser is positional: text, children, expanded, imageIndex, field, date. A member
    // added to DetailsNode has to be matched here and in addRoot.
    children.push_back(DetailsNode{childText, {}, false, -1, std::move(place), {}});
    return children.back();
}

DetailsNode &DetailsTree::addRoot(const QString &text)
{
    return addRoot(text, {});
}

DetailsNode &DetailsTree::addRoot(const QString &text, FieldPlace place)
{
    roots_.push_back(DetailsNode{text, {}, false, -1, std::move(place), {}});
    return roots_.back();
}

void DetailsTree::removeRoots(const QString &text)
{
    // Texts are compared exactly, case included, and duplicates all go. Erasing from a deque can
    // invalidate references to the roots that remain, so fetch them again afterwards.
    std::erase_if(roots_, [&](const DetailsNode &n) { return n.text == text; });
}

const DetailsNode *DetailsTree::findRoot(const QString &text) const
{
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const DetailsNode &n) { return n.text == text; });
    // The first match wins, and the pointer leads into roots_, so it is good only until that root
    // is erased.
    return it == roots_.end() ? nullptr : &*it;
}

void DetailsTree::clear()
{
    roots_.clear();
    // The index would point past the emptied list. keepContents and onChanged stay as set.
    focusRoot = -1;
}

// Writes a node before its children, two spaces per depth. With fields set, a node at depth 1 with
// text "4096", field "data size", offset 28 and length 4 gives "  data size = 4096  @0x1C 4".
static void appendLines(const DetailsNode &node, int depth, bool fields, QStringList &out)
{
    QString line = QString(depth * 2, QLatin1Char(' '));
    if (fields && node.field.isKnown())
        line += node.field.name + QStringLiteral(" = ") + node.text + QStringLiteral("  ") + node.field.placeText();
    else
        line += node.text;
    out << line;
    for (const DetailsNode &child : node.children)
        appendLines(child, depth + 1, fields, out);
}

QStringList DetailsTree::toLines() const
{
    QStringList out;
    for (const DetailsNode &root : roots_)
        appendLines(root, 0, false, out);
    return out;
}

QStringList DetailsTree::toFieldLines() const
{
    QStringList out;
    for (const DetailsNode &root : roots_)
        appendLines(root, 0, true, out);
    return out;
}

} // namespace glintra
