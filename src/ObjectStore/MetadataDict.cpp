#include "MetadataDict.h"

#include "StoreValueText.h"

#include <cstring>
#include <pugixml.hpp>
#include <string>

namespace {

// As the store reader takes the metadata: references are left as written, so printing the nodes back
// without escaping gives the same text.
constexpr unsigned ParseOptions =
    pugi::parse_cdata | pugi::parse_eol | pugi::parse_ws_pcdata_single | pugi::parse_fragment;

const char* const EmptyPropertyList = "<plist version=\"1.0\"><dict/></plist>";

class ByteArrayWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
    QByteArray out;
};

bool parse(pugi::xml_document& document, const QByteArray& metadata) {
    const QByteArray source = metadata.trimmed().isEmpty() ? QByteArray(EmptyPropertyList) : metadata;
    return document.load_buffer(source.constData(), size_t(source.size()), ParseOptions, pugi::encoding_utf8);
}

pugi::xml_node topDict(const pugi::xml_document& document) {
    return document.child("plist").child("dict");
}

// The metadata parsed into document, and its top-level dict; none where it holds no dict.
pugi::xml_node parsedDict(pugi::xml_document& document, const QByteArray& metadata) {
    return parse(document, metadata) ? topDict(document) : pugi::xml_node();
}

// The <key> element that names `key`.
pugi::xml_node keyOf(pugi::xml_node dict, const std::string& key) {
    for (pugi::xml_node node = dict.child("key"); node; node = node.next_sibling("key")) {
        std::string name;
        if (StoreValueText::decodeReferences(node.child_value(), &name) && name == key)
            return node;
    }
    return pugi::xml_node();
}

// The element that holds the value of a key: the element after its <key> element.
pugi::xml_node valueAfter(pugi::xml_node keyNode) {
    pugi::xml_node value = keyNode ? keyNode.next_sibling() : pugi::xml_node();
    while (value && value.type() != pugi::node_element)
        value = value.next_sibling();
    return value;
}

pugi::xml_node valueOf(pugi::xml_node dict, const std::string& key) {
    return valueAfter(keyOf(dict, key));
}

// The document printed back as the metadata's XML.
QByteArray printed(const pugi::xml_document& document) {
    ByteArrayWriter writer;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
        node.print(writer, "    ", pugi::format_indent | pugi::format_no_escapes, pugi::encoding_utf8, 3);
    return writer.out;
}

} // namespace

namespace MetadataDict {

std::optional<QString> stringValue(const QByteArray& metadata, const QString& key) {
    pugi::xml_document document;
    if (!parse(document, metadata))
        return std::nullopt;
    const pugi::xml_node value = valueOf(topDict(document), key.toStdString());
    if (!value || std::strcmp(value.name(), "string") != 0)
        return std::nullopt;
    std::string text;
    if (!StoreValueText::decodeReferences(value.child_value(), &text))
        return std::nullopt;
    return QString::fromStdString(text);
}

std::optional<QByteArray> withStringValue(const QByteArray& metadata, const QString& key,
                                          const QString& value) {
    pugi::xml_document document;
    pugi::xml_node dict = parsedDict(document, metadata);
    if (!dict)
        return std::nullopt;
    // Texts are printed as they stand, so the new ones go in escaped.
    const std::string escapedKey = key.toHtmlEscaped().toStdString();
    const std::string escapedValue = value.toHtmlEscaped().toStdString();
    pugi::xml_node held = valueOf(dict, key.toStdString());
    if (held) {
        // A value of another kind gives way to the string.
        held.set_name("string");
        while (held.first_child())
            held.remove_child(held.first_child());
        for (pugi::xml_attribute attribute = held.first_attribute(); attribute;
             attribute = held.first_attribute())
            held.remove_attribute(attribute);
    } else {
        dict.append_child("key").text().set(escapedKey.c_str());
        held = dict.append_child("string");
    }
    held.text().set(escapedValue.c_str());
    return printed(document);
}

std::optional<QByteArray> withoutKey(const QByteArray& metadata, const QString& key) {
    pugi::xml_document document;
    pugi::xml_node dict = parsedDict(document, metadata);
    if (!dict)
        return std::nullopt;
    const pugi::xml_node keyNode = keyOf(dict, key.toStdString());
    if (!keyNode)
        return metadata;
    if (const pugi::xml_node value = valueAfter(keyNode))
        dict.remove_child(value);
    dict.remove_child(keyNode);
    return printed(document);
}

} // namespace MetadataDict
