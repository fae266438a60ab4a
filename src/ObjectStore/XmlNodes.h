#pragma once

#include <cstddef>
#include <cstring>
#include <pugixml.hpp>

// Walks over parsed store documents. None recurses: a file may nest elements far deeper than
// the stack allows.
namespace XmlNodes {

// Visits every node below root in document order with its depth (1 for root's children) until
// visit returns false; tells whether the walk went through.
template <typename Visit> bool visitDescendants(pugi::xml_node root, const Visit& visit) {
    pugi::xml_node node = root.first_child();
    size_t depth = 1;
    while (node) {
        if (!visit(node, depth))
            return false;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node == root)
            break;
        node = node.next_sibling();
    }
    return true;
}

// Whether an object element stands anywhere below node: rows belong directly in the database
// element, and one found elsewhere means the file is not laid out as a store.
inline bool holdsObject(pugi::xml_node node) {
    return !visitDescendants(node, [](pugi::xml_node below, size_t) {
        return below.type() != pugi::node_element || std::strcmp(below.name(), "object") != 0;
    });
}

} // namespace XmlNodes
