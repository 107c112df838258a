/*
 * Walks the node tree by its child, sibling and parent links instead of recursing, so deep nesting
 * costs no stack, both to measure element levels and to delete nodes.
 */
#include "KorvXmlDocument.h"

#include <algorithm>

namespace Korvid {

int XmlDocument::elementLevels() const
{
    int level = 1;
    int deepest = 0;
    const TiXmlNode* node = FirstChild();
    while (node) {
        if (node->ToElement())
            deepest = std::max(deepest, level);
        if (node->FirstChild()) {
            node = node->FirstChild();
            ++level;
            continue;
        }
        while (node != this && !node->NextSibling()) {
            node = node->Parent();
            --level;
        }
        node = node == this ? nullptr : node->NextSibling();
    }
    return deepest;
}

void XmlDocument::clear()
{
    TiXmlNode* node = FirstChild();
    while (node) {
        if (TiXmlNode* child = node->FirstChild()) {
            node = child;
            continue;
        }
        TiXmlNode* parent = node->Parent();
        parent->RemoveChild(node);
        // The parent is looked at again: it either has another child to descend to or is now
        // childless and goes next.
        node = parent == this ? FirstChild() : parent;
    }
}

} // namespace Korvid
