// Copies the library's state onto the widgets: trees, captions, status, preview, progress.

#include "app/mainwindow.h"

#include "app/picture_widgets.h"
#include "app/thumbnail_model.h"
#include "model/display_text.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace glintra {

namespace {

// A node's text escaped, so a name read from a file stays on its row (the view elides a long
// one); a long text is also whole in the tip, and a raw value's tip says where it lies.
void setNodeText(QTreeWidgetItem *item, const DetailsNode &node)
{
    const QString shown = escapedText(node.text);
    item->setText(0, shown);
    QStringList tip;
    if (shown.size() > kTipLineLength)
        tip << brokenIntoLines(shown, kTipLineLength);
    if (node.field.isKnown())
        tip << node.field.description();
    if (!tip.isEmpty())
        item->setToolTip(0, tip.join(QLatin1Char('\n')));
    if (node.field.isKnown()) {
        item->setText(1, escapedText(node.field.columnText()));
        item->setToolTip(1, node.field.description());
    }
}

void addNode(QTreeWidgetItem *parent, const DetailsNode &node)
{
    auto *item = new QTreeWidgetItem(parent);
    setNodeText(item, node);
    for (const DetailsNode &child : node.children)
        addNode(item, child);
    item->setExpanded(node.expanded);
}

// The unbroken text of a node shown wrapped.
constexpr int kProseRole = Qt::UserRole + 1;

// Words into lines no wider than width pixels; a word wider than that stands alone.
QString wrappedText(const QFontMetrics &metrics, const QString &text, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

int depthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

void wrapToView(QTreeWidget *view, QTreeWidgetItem *item)
{
    const int room = view->viewport()->width() - view->indentation() * (depthOf(item) + 1) - 12;
    item->setText(0, wrappedText(view->fontMetrics(), item->data(0, kProseRole).toString(), std::max(room, 80)));
}

} // namespace

void MainWindow::wrapProseLines(QTreeWidget *view)
{
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if (!(*it)->data(0, kProseRole).isNull())
            wrapToView(view, *it);
}

void MainWindow::showTree(QTreeWidget *view, const DetailsTree &tree)
{
    view->setUpdatesEnabled(false);
    view->clear();
    for (const DetailsNode &root : tree.roots()) {
        auto *item = new QTreeWidgetItem(view);
        setNodeText(item, root);
        for (const DetailsNode &child : root.children)
            addNode(item, child);
        item->setExpanded(root.expanded);
    }
    // The hint below a carved row's details is a sentence, not a value: it is read whole at
    // the tree's width, not scrolled to.
    const QString hint = escapedText(state_.ui(TxtWhiteImageHint));
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if ((*it)->text(0) == hint)
            (*it)->setData(0, kProseRole, hint);
    wrapProseLines(view);
    if (tree.focusRoot >= 0 && tree.focusRoot < view->topLevelItemCount()) {
        QTreeWidgetItem *focus = view->topLevelItem(tree.focusRoot);
        view->setCurrentItem(focus);
        view->scrollToItem(focus);
    }
    view->setUpdatesEnabled(true);
}

void MainWindow::showPreview()
{
    previewPicture_->setImage(state_.preview);
    previewPicture_->setStretch(state_.bestFit);
}

void MainWindow::showState()
{
    showTree(fileDetailsTree_, state_.fileDetails);
    showTree(thumbnailDetailsTree_, state_.thumbDetails);
    showPreview();
    bool statusChanged = false;
    for (int i = 0; i < 4; ++i) {
        statusChanged |= statusPanels_[size_t(i)]->text() != state_.statusPanels[size_t(i)];
        statusPanels_[size_t(i)]->setText(state_.statusPanels[size_t(i)]);
    }
    if (statusChanged)
        layoutStatusBar();
    documentTabs_->setTabText(0, state_.documentTabCaption);
    documentTabs_->setTabVisible(2, state_.errorsPageVisible);
    previewTabs_->setTabText(0, state_.previewTabCaption);
    thumbnailPanel_->setCaption(state_.headerPanelCaption);
    thumbnailPanel_->setToolTip(state_.headerPanelHint);
    thumbnailModel_->captionsChanged();
    const CommandFlags &c = state_.commands;
    // Exclusive radio buttons refuse to be unchecked both; without a picture they are.
    for (QRadioButton *radio : {bestFitRadio_, actualSizeRadio_})
        radio->setAutoExclusive(false);
    bestFitRadio_->setChecked(state_.bestFit && c.bestFitChecked);
    actualSizeRadio_->setChecked(!state_.bestFit && c.actualSizeChecked);
    for (QRadioButton *radio : {bestFitRadio_, actualSizeRadio_})
        radio->setAutoExclusive(true);
    action(ActionId::BestFit)->setChecked(state_.bestFit);
    action(ActionId::ActualSize)->setChecked(!state_.bestFit);
    showStripState();
    updateCommandFlags();
}

void MainWindow::showProgress()
{
    const Progress &p = *state_.progress;
    progressBar_->setVisible(p.active());
    progressBar_->setRange(p.minimum(), p.maximum());
    progressBar_->setValue(p.position());
    fileDetailsPanel_->setCaption(p.headerCaption().isEmpty() ? state_.ui(TxtFileDetails) : p.headerCaption());
    // The desktop shows the window's title for the program: the percentage goes there too,
    // once one is set, so the title never passes through the bare product name.
    QGuiApplication::setApplicationDisplayName(p.applicationTitle());
    setWindowTitle(p.showsPercentage() ? p.applicationTitle() : baseCaption_);
}

} // namespace glintra
