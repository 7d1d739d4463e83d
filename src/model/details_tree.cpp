#include "model/details_tree.h"

#include <QStringList>

#include <algorithm>

namespace glintra {

DetailsNode &DetailsNode::addChild(const QString &childText)
{
    children.push_back(DetailsNode{childText, {}, false, -1});
    return children.back();
}

DetailsNode &DetailsTree::addRoot(const QString &text)
{
    roots_.push_back(DetailsNode{text, {}, false, -1});
    return roots_.back();
}

void DetailsTree::removeRoots(const QString &text)
{
    std::erase_if(roots_, [&](const DetailsNode &n) { return n.text == text; });
}

const DetailsNode *DetailsTree::findRoot(const QString &text) const
{
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const DetailsNode &n) { return n.text == text; });
    return it == roots_.end() ? nullptr : &*it;
}

void DetailsTree::clear()
{
    roots_.clear();
    focusRoot = -1;
}

static void appendLines(const DetailsNode &node, int depth, QStringList &out)
{
    out << QString(depth * 2, QLatin1Char(' ')) + node.text;
    for (const DetailsNode &child : node.children)
        appendLines(child, depth + 1, out);
}

QStringList DetailsTree::toLines() const
{
    QStringList out;
    for (const DetailsNode &root : roots_)
        appendLines(root, 0, out);
    return out;
}

} // namespace glintra
