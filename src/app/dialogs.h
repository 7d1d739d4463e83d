#pragma once
// Message boxes and file dialogs go through one object, so tests can answer them.

#include "model/view_host.h"

#include <QString>

class QWidget;

namespace glintra {

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual MessageAnswer message(QWidget *parent, const QString &title, const QString &text, MessageIcon icon,
                                  MessageButtons buttons);
    // An empty result means the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &fileName,
                                 const QStringList &filters, bool showHidden);
};

} // namespace glintra
