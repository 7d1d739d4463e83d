// The preview's fit and rotate commands.

#include "mainwindow.h"

#include "docs/item_selection.h"
#include "picture_widgets.h"

#include <QAction>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>

namespace glintra {

namespace {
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

void TForm1::ActionBestFitExecute()
{
    state_.bestFit = true;
    state_.commands.bestFitChecked = true;
    state_.commands.actualSizeChecked = false;
    showState();
    focusAfterFit(activated_, pageControl1_, mainTabSheet_, listView1_, richEdit2_);
}

void TForm1::ActionActualSizeExecute()
{
    if (!action("ActionActualSize")->isEnabled()) {
        showState(); // a radio button that was clicked regardless goes back
        return;
    }
    state_.bestFit = false;
    state_.commands.bestFitChecked = false;
    state_.commands.actualSizeChecked = true;
    showState();
    focusAfterFit(activated_, pageControl1_, mainTabSheet_, listView1_, richEdit2_);
}

void TForm1::ActionLeftRotateExecute()
{
    RotatePicture(state_.preview, 1);
    AddItemRotation(state_, 1);
    ShowItemDetails(state_, PreviewState::Refresh, preImage_->size());
    showState();
}

void TForm1::ActionRightRotateExecute()
{
    RotatePicture(state_.preview, -1);
    AddItemRotation(state_, -1);
    ShowItemDetails(state_, PreviewState::Refresh, preImage_->size());
    showState();
}

} // namespace glintra
