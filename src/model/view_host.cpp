/*
 * Records and counts each message, then answers at once without showing anything or waiting.
 */
#include "model/view_host.h"

namespace glintra {

MessageAnswer ViewHost::messageBox(const QString &text, MessageIcon icon, MessageButtons buttons)
{
    lastMessage = text;
    lastIcon = icon;
    ++messageCount;
    return asksYesOrNo(buttons) ? MessageAnswer::Yes : MessageAnswer::Ok;
}

} // namespace glintra
