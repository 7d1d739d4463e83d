// The preview's fit and rotate commands.

#include "app/mainwindow.h"
#include "app/report_list.h"

#include "viewer/item_selection.h"
#include "app/picture_widgets.h"

#include <QAction>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>

namespace glintra {

namespace {
// With activated false the focus stays where it is; otherwise it goes to the list when the main
// page is in front, and to the error text on any other page.
void focusAfterFit(bool activated, QTabWidget *pages, QWidget *mainPage, QWidget *list, QWidget *errors)
{
    if (!activated)
        return;
    if (pages->currentWidget() == mainPage)
        list->setFocus();
    else
        errors->setFocus();
}
} // namespace

void MainWindow::setFitMode(bool bestFit)
{
    state_.bestFit = bestFit;
    // The two checks are written as opposites from one argument, so exactly one of the pair is set
    // whichever command came in.
    state_.commands.bestFitChecked = bestFit;
    state_.commands.actualSizeChecked = !bestFit;
    showState();
    focusAfterFit(activated_, documentTabs_, thumbnailPage_, thumbnailList_, searchErrorsText_);
}

void MainWindow::onBestFit()
{
    setFitMode(true);
}

void MainWindow::onActualSize()
{
    if (action(ActionId::ActualSize)->isEnabled())
        setFitMode(false);
    else
        showState(); // a radio button clicked regardless goes back
}

// Turns are signed: onRotateLeft passes 1 and onRotateRight -1. The picture and the item's
// rotation get the same count, so the two stay in step.
void MainWindow::rotatePreview(int quarterTurns)
{
    RotatePicture(state_.preview, quarterTurns);
    AddItemRotation(state_, quarterTurns);
    ShowItemDetails(state_, PreviewState::Refresh, previewPicture_->size());
    showState();
}

void MainWindow::onRotateLeft()
{
    rotatePreview(1);
}

void MainWindow::onRotateRight()
{
    rotatePreview(-1);
}

} // namespace glintra
