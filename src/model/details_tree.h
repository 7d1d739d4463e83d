#pragma once
// The file-details and thumbnail-details trees as plain nodes.

#include <QString>

#include <deque>
#include <functional>

namespace glintra {

struct DetailsNode {
    QString text;
    std::deque<DetailsNode> children; // deque: adding a node keeps references to earlier ones valid
    bool expanded = false;
    int imageIndex = -1;

    DetailsNode &addChild(const QString &childText);
};

class DetailsTree {
public:
    const std::deque<DetailsNode> &roots() const { return roots_; }
    std::deque<DetailsNode> &roots() { return roots_; }
    bool isEmpty() const { return roots_.empty(); }

    DetailsNode &addRoot(const QString &text);
    void removeRoots(const QString &text);
    const DetailsNode *findRoot(const QString &text) const;
    void clear();

    // Set by a lookup that fills the tree before the header is shown; the next header keeps it.
    bool keepContents = false;
    // The node a window should scroll to and focus, as a root index; -1 for none.
    int focusRoot = -1;

    // Told after each change so that a view can rebuild; none in library use.
    std::function<void()> onChanged;
    void changed() const
    {
        if (onChanged)
            onChanged();
    }

    // Lines of the whole tree, indented by depth: for text output and tests.
    QStringList toLines() const;

private:
    std::deque<DetailsNode> roots_;
};

} // namespace glintra
