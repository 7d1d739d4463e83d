#pragma once
// What the library asks of a window while it opens and shows documents. The CLI and the
// tests use the default host, which shows nothing and answers message boxes with OK.

#include <QString>

namespace glintra {

enum class MessageIcon { Error, Warning, Information, Question };
// YesNoDefaultNo: for a question whose Yes destroys or replaces a file, so that Enter and Escape
// both keep it.
enum class MessageButtons { Ok, YesNo, OkCancel, YesNoDefaultNo };
inline bool asksYesOrNo(MessageButtons buttons)
{
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoDefaultNo;
}
enum class MessageAnswer { Ok, Cancel, Yes, No };

class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual MessageAnswer messageBox(const QString &text, MessageIcon icon, MessageButtons buttons);
    virtual void setBusyCursor(bool /*busy*/) {}
    virtual void repaint() {}
    virtual void setListUpdatesSuspended(bool /*suspended*/) {}
    virtual void focusList() {}
    // Makes the row current and visible; a window then runs the attached change handler.
    virtual void selectRow(int /*row*/) {}
    virtual void layoutPageStrip() {}
    // Expands the file-details panel and brings the error summary into view.
    virtual void showErrorSummary() {}
    virtual void refreshCommandState() {}
    virtual bool documentPageInFront() const { return true; }

    // The last message box, for hosts without a window.
    QString lastMessage;
    MessageIcon lastIcon = MessageIcon::Information;
    int messageCount = 0;
};

} // namespace glintra
