#include "XmlTextDecoder.h"

#include "StoreValueText.h"

std::optional<XmlTextDecoder::Text> XmlTextDecoder::decoded(const char* raw) {
    const std::string_view view(raw);
    if (view.find('&') == std::string_view::npos)
        return Text{view};
    if (!StoreValueText::decodeReferences(view, &m_decoded))
        return std::nullopt;
    return Text{m_decoded};
}

std::optional<XmlTextDecoder::Text> XmlTextDecoder::textOf(pugi::xml_node element) {
    // The parser keeps a lone text in the element itself; that is the usual case.
    if (!element.first_child())
        return decoded(element.value());
    // Text mixed with CDATA sections: rare, so joined by hand.
    const std::optional<Text> head = decoded(element.value());
    if (!head)
        return std::nullopt;
    m_joined.assign(head->view);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_cdata) {
            m_joined.append(child.value());
        } else if (child.type() == pugi::node_pcdata) {
            const std::optional<Text> part = decoded(child.value());
            if (!part)
                return std::nullopt;
            m_joined.append(part->view);
        }
    }
    return Text{m_joined};
}
