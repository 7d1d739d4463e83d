#pragma once
// What a view of a list is told as the list's rows change. The thumbnail list and the
// found-files list announce through it alike; a view overrides the calls it needs.

namespace glintra {

struct ListObserver {
    virtual ~ListObserver() = default;
    virtual void aboutToReset() {}
    virtual void wasReset() {}
    virtual void rowsAppended(int /*first*/, int /*last*/) {}
    virtual void rowRemoved(int /*row*/) {}
    virtual void rowChanged(int /*row*/) {}
    virtual void aboutToReorder() {}
    virtual void rowsReordered() {}
};

} // namespace glintra
