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

void TForm1::setFitMode(bool bestFit)
{
    state_.bestFit = bestFit;
    state_.commands.bestFitChecked = bestFit;
    state_.commands.actualSizeChecked = !bestFit;
    showState();
    focusAfterFit(activated_, pageControl1_, mainTabSheet_, listView1_, richEdit2_);
}

void TForm1::ActionBestFitExecute()
{
    setFitMode(true);
}

void TForm1::ActionActualSizeExecute()
{
    if (action(ActionId::ActualSize)->isEnabled())
        setFitMode(false);
    else
        showState(); // a radio button clicked regardless goes back
}

void TForm1::rotatePreview(int quarterTurns)
{
    RotatePicture(state_.preview, quarterTurns);
    AddItemRotation(state_, quarterTurns);
    ShowItemDetails(state_, PreviewState::Refresh, preImage_->size());
    showState();
}

void TForm1::ActionLeftRotateExecute()
{
    rotatePreview(1);
}

void TForm1::ActionRightRotateExecute()
{
    rotatePreview(-1);
}

} // namespace glintra
