#include "model/retranslate.h"

#include "core/filetime.h"
#include "i18n/ui_texts.h"
#include "model/viewer_state.h"

namespace glintra {

namespace {

// What may follow a label in the texts the program builds.
bool labelEndsAt(const QString &text, qsizetype at)
{
    const QStringView rest = QStringView(text).mid(at);
    // A label with its value, its file name or its stored checksum after it.
    if (rest.startsWith(u": ") || rest.startsWith(u" (") || rest.startsWith(u" 0x"))
        return true;
    // The label alone, with its exclamation mark, its colon or a sort mark.
    static const QStringView kWholeEnds[] = {u"", u"!", u":", u" v", u" ^"};
    for (QStringView end : kWholeEnds)
        if (rest == end)
            return true;
    return false;
}

// The date first, while its place is still the one noted; then the label before it.
void retranslateNode(DetailsNode &node, const UiTexts &from, const UiTexts &to)
{
    DateSpan &date = node.date;
    if (date.filetime != 0 && date.at + date.length <= node.text.size()) {
        const QString now = fileTimeText(date.filetime);
        node.text = node.text.left(date.at) + now + node.text.mid(date.at + date.length);
        date.length = now.size();
    }
    const qsizetype before = node.text.size();
    node.text = retranslatedText(node.text, from, to);
    if (date.filetime != 0)
        date.at += node.text.size() - before;
    for (DetailsNode &child : node.children)
        retranslateNode(child, from, to);
}

void retranslateTree(DetailsTree &tree, const UiTexts &from, const UiTexts &to)
{
    for (DetailsNode &root : tree.roots())
        retranslateNode(root, from, to);
    tree.changed();
}

// "<seconds> sec. Thumbnails: <rows>" as the open command writes it.
QString retranslatedSummary(const QString &text, const UiTexts &from, const UiTexts &to)
{
    const QString middle = QLatin1Char(' ') + from.text(TxtSec) + QStringLiteral(". ") + from.text(TxtThumbnails) + QStringLiteral(": ");
    const qsizetype at = text.indexOf(middle);
    if (at <= 0)
        return retranslatedText(text, from, to);
    return text.left(at) + QLatin1Char(' ') + to.text(TxtSec) + QStringLiteral(". ") + to.text(TxtThumbnails)
        + QStringLiteral(": ") + text.mid(at + middle.size());
}

// ": <value>" after the Generation label: the generation's name, which the program wrote, is
// swapped too. Values after other labels are the file's and stay.
QString retranslatedValue(const QString &rest, const UiTexts &from, const UiTexts &to)
{
    if (!rest.startsWith(QLatin1String(": ")))
        return rest;
    const QStringView value = QStringView(rest).mid(2);
    for (int n : {TxtShareGeneration, TxtWin8v26Cache, TxtWin8v28Cache, TxtWin81Cache, TxtWin10Cache, TxtWin81Index, TxtWin10Index})
        if (from.text(n) == value)
            return QStringLiteral(": ") + to.text(n);
    return rest;
}

} // namespace

QString retranslatedText(const QString &text, const UiTexts &from, const UiTexts &to)
{
    int best = -1;
    qsizetype bestLength = 0;
    for (int n = 0; n < UiTexts::Count; ++n) {
        const QString &label = from.text(n);
        if (label.size() <= bestLength || !text.startsWith(label) || !labelEndsAt(text, label.size()))
            continue;
        best = n;
        bestLength = label.size();
    }
    if (best < 0)
        return text;
    const QString rest = text.mid(bestLength);
    return to.text(best) + (best == TxtGeneration ? retranslatedValue(rest, from, to) : rest);
}

void retranslateState(ViewerState &state, const UiTexts &previous)
{
    const UiTexts &now = state.texts;
    retranslateTree(state.fileDetails, previous, now);
    retranslateTree(state.thumbDetails, previous, now);
    for (QString &line : state.fileDetailsLines)
        line = retranslatedText(line, previous, now);
    state.errors.rewriteLines([&](const QString &line) { return retranslatedText(line, previous, now); });
    for (QString &caption : state.columnCaptions)
        caption = retranslatedText(caption, previous, now);
    state.statusPanels[0] = retranslatedSummary(state.statusPanels[0], previous, now);
    for (size_t i = 1; i < state.statusPanels.size(); ++i)
        state.statusPanels[i] = retranslatedText(state.statusPanels[i], previous, now);
    state.documentTabCaption = retranslatedText(state.documentTabCaption, previous, now);
    state.previewTabCaption = retranslatedText(state.previewTabCaption, previous, now);
    // Dates are written in the locale of the language now chosen. A date kept as its FILETIME
    // (CompactText::localTime) is written so whenever it is read, and needs nothing here.
    for (int i = 0; i < state.list.rowCount(); ++i) {
        ThumbnailRow &row = state.list.row(i);
        if (row.record && row.record->noImageData) {
            row.subItems[1] = retranslatedText(row.subItems.value(1), previous, now);
            continue;
        }
        if (!row.record || row.subItems.text(1).isLocalTime() || row.record->timeKey.isEmpty() || row.subItems.value(1).isEmpty())
            continue;
        bool ok = false;
        const qint64 filetime = row.record->timeKey.toLongLong(&ok);
        if (!ok)
            continue;
        // The details of an index row are built from its record's copy of the date.
        if (row.record->detailText.toString() == row.subItems.value(1))
            row.record->detailText = fileTimeText(quint64(filetime));
        row.subItems[1] = fileTimeText(quint64(filetime));
    }
}

} // namespace glintra
