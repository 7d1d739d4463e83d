// The page strip: fifteen small pictures per page that follow the list's selection.

#include "app/mainwindow.h"
#include "i18n/ui_texts.h"

#include "viewer/document_reader.h"
#include "app/picture_widgets.h"
#include "model/display_text.h"

#include <QSlider>
#include <QSpinBox>
#include <QTreeView>

namespace glintra {

// Empties the strip for a new list. fillList calls it with the handler off, so a page change here
// loads pictures but shows no row. onStripPageChanged writes the mode and the caption itself, so
// strip_.reset() has to follow it.
void MainWindow::resetPageStrip()
{
    for (PictureWidget *image : stripPictures_)
        image->setImage(QImage());
    for (StripCell &cell : strip_.cells)
        cell = StripCell{};
    if (strip_.setPosition(strip_.minimum))
        onStripPageChanged();
    strip_.reset();
    showStripState();
}

void MainWindow::showStripState()
{
    pageNavigator_->setVisible(state_.pageNav.visible);
    // Without the blockers, setRange and setValue would come back as page turns. The range goes
    // first: page 7 set against an old maximum of 3 would be cut to 3.
    const QSignalBlocker b1(pageSlider_), b2(pageSpinBox_);
    pageSlider_->setRange(strip_.minimum, strip_.maximum);
    pageSlider_->setValue(strip_.position);
    pageSpinBox_->setRange(strip_.minimum, strip_.maximum);
    pageSpinBox_->setValue(strip_.position);
    stripPanel_->setCaption(strip_.caption);
    stripPanel_->setRolledUp(strip_.rolledUp);
    for (int k = 0; k < kStripSlots; ++k) {
        const StripCell &cell = strip_.cells[size_t(k)];
        stripTiles_[size_t(k)]->setVisible(cell.visible);
        // Escaped, so a name's controls show; the panel elides the caption, the tip keeps it whole.
        stripTiles_[size_t(k)]->setCaption(escapedText(cell.title));
        stripTiles_[size_t(k)]->setToolTip(brokenIntoLines(escapedText(cell.hint), kTipLineLength));
        stripTiles_[size_t(k)]->setHighlighted(cell.highlighted);
    }
}

// Hidden tiles are placed too, so one that is shown later already sits right.
void MainWindow::layoutPageStrip()
{
    const auto rects = glintra::LayoutPageStrip(stripGrid_->size());
    for (int k = 0; k < kStripSlots; ++k)
        stripTiles_[size_t(k)]->setGeometry(rects[size_t(k)]);
}

// Turning back, say from page 4 to 3, keeps the selection; turning forward lets onStripPageChanged
// select the page's first row, which onThumbnailSelected then undoes. NotLoaded forces a load even
// though the page number is unchanged.
void MainWindow::syncPageToSelection()
{
    const int page = PageStrip::pageOfRow(currentRow());
    strip_.minimum = state_.pageNav.minimum;
    strip_.maximum = state_.pageNav.maximum;
    if (page != strip_.position) {
        strip_.mode = page < strip_.position ? PageChangeMode::KeepSelection : PageChangeMode::SelectFirstRow;
        if (strip_.setPosition(page))
            onStripPageChanged();
    } else if (strip_.mode == PageChangeMode::NotLoaded) {
        strip_.mode = PageChangeMode::SelectFirstRow;
        onStripPageChanged();
    }
}

void MainWindow::onStripPageChanged()
{
    const bool rows = !state_.list.isEmpty();
    strip_.caption = state_.ui(TxtPage) + (rows ? QStringLiteral(": ") + QString::number(strip_.position) : QString());
    const bool selectFirst = rows && strip_.mode == PageChangeMode::SelectFirstRow;
    if (selectFirst) {
        const bool attached = handlerAttached_;
        handlerAttached_ = false;
        setCurrentRow(strip_.firstRowOfPage());
        handlerAttached_ = attached;
    }
    loadPagePictures();
    // KeepSelection lasts for one turn: after it, a turn by slider or spin box selects the page's
    // first row again.
    strip_.mode = PageChangeMode::SelectFirstRow;
    if (selectFirst && handlerAttached_)
        onThumbnailSelected();
    showStripState();
}

void MainWindow::loadPagePictures()
{
    setBusyCursor(true);
    strip_.rolledUp = state_.list.isEmpty();
    const int first = strip_.firstRowOfPage();
    for (int k = 0; k < kStripSlots; ++k) {
        StripCell &cell = strip_.cells[size_t(k)];
        const int i = first + k;
        if (i < 0 || i >= state_.list.rowCount())
            cell = StripCell{};
        else
            PageStrip::describe(cell, state_.list.row(i));
        // Set for empty slots as well: with 20 rows and a page starting at row 15, slots 5 to 14
        // get rows 20 to 29, which onStripPictureClicked turns away as beyond the list.
        cell.rowIndex = i;
        // Cleared first, because a row for which no picture comes would otherwise keep the last
        // page's.
        stripPictures_[size_t(k)]->setImage(QImage());
    }
    // Every slot reads through one session: a Thumbs.db is opened once, not once per picture.
    forEachRowPicture(state_, state_, first, first + kStripSlots - 1, [this, first](int row, int, const QImage &picture) {
        stripPictures_[size_t(row - first)]->setImage(picture);
    });
    setBusyCursor(false);
    showStripState();
}

void MainWindow::markStripRow(int rowIndex)
{
    strip_.markRow(rowIndex);
    showStripState();
}

// The selection change does the rest: setCurrentRow leads to onCurrentRowChanged and, with the
// handler on, to onThumbnailSelected.
void MainWindow::onStripPictureClicked(int slot)
{
    const int row = strip_.cells[size_t(slot)].rowIndex;
    if (row < 0 || row >= state_.list.rowCount())
        return;
    setCurrentRow(row);
}

} // namespace glintra
