#pragma once
// The thumbnail list in report style: rows of three columns, no grid and no row numbers. A table
// view, not a tree view: a tree view lays out every row of the model in one go after a reset
// (a quarter of a second for a million rows, with the window frozen), a table view only the
// rows it shows.

#include <QTableView>

namespace glintra {

class ReportList : public QTableView {
    Q_OBJECT
public:
    explicit ReportList(QWidget *parent = nullptr);

protected:
    // Home and End go to the first and last row, as in a list; Left and Right scroll.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace glintra
