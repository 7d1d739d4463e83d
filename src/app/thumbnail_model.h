#pragma once
// The thumbnail list as a Qt item model over the library's rows: no item object per row,
// so a million rows cost their records and nothing more.

#include "model/viewer_state.h"

#include <QAbstractTableModel>

namespace glintra {

class ThumbnailModel : public QAbstractTableModel, public ListObserver {
    Q_OBJECT
public:
    // The rows and the search database come from document, the column captions from panels.
    ThumbnailModel(DocumentState &document, const WindowPanels &panels, QObject *parent = nullptr);
    ~ThumbnailModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // While suspended the view is not told of each batch of rows; resuming resets it once.
    void setSuspended(bool suspended);
    void captionsChanged();
    // A search database was attached: the original-path column comes (or goes).
    void columnsChanged();
    void checksChanged();
    void rowTextsChanged(int row); // -1: every row

    // ListObserver
    void aboutToReset() override;
    void wasReset() override;
    void rowsAppended(int first, int last) override;
    void aboutToReorder() override;
    void rowsReordered() override;

private:
    int shownColumns() const;

    DocumentState &document_;
    const WindowPanels &panels_;
    bool suspended_ = false;
    int shownRows_ = 0; // the row count the view has been told of
};

} // namespace glintra
