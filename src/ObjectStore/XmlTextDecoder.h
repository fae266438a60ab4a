#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

// The text content of an element of a file parsed without escape expansion: references are
// decoded here, so that an undeclared entity is refused instead of kept or expanded.
class XmlTextDecoder {
public:
    struct Text {
        std::string_view view;
    };

    // nullopt when the text holds a reference other than the five standard entities and
    // character references. The view is valid until the next call.
    std::optional<Text> textOf(pugi::xml_node element);

private:
    std::optional<Text> decoded(const char* raw);

    std::string m_decoded;
    std::string m_joined;
};
