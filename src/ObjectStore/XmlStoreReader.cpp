#include "XmlStoreReader.h"

#include "ParallelWork.h"
#include "StoreValueText.h"
#include "XmlNodes.h"
#include "XmlRowReader.h"
#include "XmlTextDecoder.h"

#include <QUuid>
#include <algorithm>
#include <cstring>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace {

// No escape expansion by the parser: references are decoded by XmlTextDecoder, where an
// undeclared one can be refused. No attribute whitespace rewriting either; a text of blanks
// only is kept.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_eol | pugi::parse_doctype |
                                  pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

// Below this many rows one thread converts them; above it they are split between threads.
constexpr size_t RowsPerThread = 16384;

// A property list nests a few levels. Far deeper metadata is damage, and written back indented
// it would take room in the square of its depth.
constexpr size_t MaxMetadataDepth = 64;

size_t partsFor(size_t work, size_t workPerPart, size_t maxParts) {
    return std::clamp<size_t>(work / workPerPart + 1, 1, maxParts);
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool blank(const char* begin, const char* end) {
    return std::all_of(begin, end, isSpace);
}

bool named(const char* name, const char* expected) {
    return std::strcmp(name, expected) == 0;
}

// The start of the next "<object" tag in [from, to), nullptr when there is none.
const char* findObjectTag(const char* from, const char* to) {
    static constexpr std::string_view Tag = "<object";
    while (from < to) {
        const std::string_view rest(from, size_t(to - from));
        const size_t at = rest.find(Tag);
        if (at == std::string_view::npos || at + Tag.size() >= rest.size())
            return nullptr;
        const char next = rest[at + Tag.size()];
        if (isSpace(next) || next == '>' || next == '/')
            return from + at;
        from += at + 1;
    }
    return nullptr;
}

size_t countObjectTags(const char* from, const char* to) {
    size_t count = 0;
    for (const char* tag = findObjectTag(from, to); tag; tag = findObjectTag(tag + 1, to))
        ++count;
    return count;
}

// Comments, CDATA sections, declarations and processing instructions can hide or fake tags;
// a part holding any is left to the whole-document parse.
bool hasSpecialMarkup(const char* from, const char* to) {
    for (const char* c = from; c < to && (c = static_cast<const char*>(std::memchr(c, '<', size_t(to - c))));
         ++c)
        if (c + 1 < to && (c[1] == '!' || c[1] == '?'))
            return true;
    return false;
}

class ByteArrayWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
    QByteArray out;
};

// The parsed file: one document, or a head document and documents for runs of rows.
struct ParsedStore {
    std::vector<std::unique_ptr<pugi::xml_document>> documents;
    pugi::xml_node database;
    std::vector<pugi::xml_node> objects;
};

enum class InfoAmongRows { Allowed, NotAllowed };

// Appends the object elements among parent's children. False when an object stands anywhere
// else below parent, or when a databaseInfo element is found where it is not allowed.
bool collectObjects(pugi::xml_node parent, InfoAmongRows info, std::vector<pugi::xml_node>* objects) {
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        if (named(node.name(), "object"))
            objects->push_back(node);
        else if (XmlNodes::holdsObject(node) ||
                 (info == InfoAmongRows::NotAllowed && named(node.name(), "databaseInfo")))
            return false;
    }
    return true;
}

// The offset of the first byte that is not text XML allows, npos when there is none. A large
// file is checked in parts, each moved on to the first byte of a character.
size_t findNonXmlText(const char* data, size_t size, size_t parts) {
    std::vector<size_t> starts{0};
    for (size_t part = 1; part < parts; ++part) {
        size_t at = std::max(size * part / parts, starts.back());
        for (int step = 0; step < 3 && at < size && (static_cast<unsigned char>(data[at]) & 0xC0) == 0x80;
             ++step)
            ++at;
        starts.push_back(at);
    }
    starts.push_back(size);
    std::vector<size_t> found(parts, std::string_view::npos);
    runInParallel(parts, [&](size_t part) {
        const size_t at = StoreValueText::findNonXmlText(
            std::string_view(data + starts[part], starts[part + 1] - starts[part]));
        if (at != std::string_view::npos)
            found[part] = starts[part] + at;
    });
    const auto first =
        std::find_if(found.begin(), found.end(), [](size_t at) { return at != std::string_view::npos; });
    return first == found.end() ? std::string_view::npos : *first;
}

} // namespace

struct XmlStoreReader::Impl {
    enum class Outcome { Parsed, NotTried, Spoiled };

    const ManagedObjectModel& model;
    ManagedObjectContext* context;
    Splitting splitting;
    XmlTextDecoder decoder;
    StoreError error;

    bool fail(const QString& reason, const QVariantMap& details = {});
    size_t partsFor(size_t size) const;
    bool load(const FileSource& source, FileBytes* bytes, StoreError* sourceError);
    bool parseWhole(char* data, size_t size, ParsedStore* parsed);
    Outcome parseInParts(char* data, size_t size, ParsedStore* parsed);
    std::vector<const char*> cutsForParts(const char* first, const char* close);
    bool checkDocument(const pugi::xml_document& document, pugi::xml_node* database);
    bool checkDoctype(const pugi::xml_document& document);
    pugi::xml_node rootElement(const pugi::xml_document& document);
    bool readStore(const ParsedStore& parsed, XmlStoreHeader* header, std::vector<ManagedObjectPtr>* rows);
    bool readInfo(pugi::xml_node info, XmlStoreHeader* header);
    bool readMetadata(pugi::xml_node metadata, XmlStoreHeader* header);
    static bool referencesAreStandard(pugi::xml_node node);
    bool readRows(const std::vector<pugi::xml_node>& objects, XmlStoreHeader* header,
                  std::vector<ManagedObjectPtr>* rows);
    bool checkIds(std::vector<quint64>* ids, XmlStoreHeader* header);
};

bool XmlStoreReader::Impl::fail(const QString& reason, const QVariantMap& details) {
    error = StoreError::make(StoreErrorCode::NotAStore,
                             QStringLiteral("The file is not a store this program can open."), details);
    error.userInfo.insert(QStringLiteral("reason"), reason);
    return false;
}

size_t XmlStoreReader::Impl::partsFor(size_t size) const {
    return ::partsFor(size, splitting.bytesPerPart,
                      splitting.maxParts ? splitting.maxParts : maxParallelParts());
}

// The file's bytes from the source, checked to be text a parser may be given: the parser
// itself takes a NUL for the end of its input and lets bad UTF-8 through.
bool XmlStoreReader::Impl::load(const FileSource& source, FileBytes* bytes, StoreError* sourceError) {
    if (!source(bytes, sourceError)) {
        error = *sourceError;
        return false;
    }
    const char* data = bytes->data.get();
    if (blank(data, data + bytes->size))
        return fail(QStringLiteral("the file is empty"));
    const size_t bad = findNonXmlText(data, bytes->size, partsFor(bytes->size));
    if (bad != std::string_view::npos)
        return fail(QStringLiteral("text that is not UTF-8, or a character XML does not allow"),
                    {{QStringLiteral("offset"), qint64(bad)}});
    return true;
}

bool XmlStoreReader::Impl::parseWhole(char* data, size_t size, ParsedStore* parsed) {
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_buffer_inplace(data, size, ParseOptions, pugi::encoding_utf8);
    if (result.status == pugi::status_out_of_memory)
        throw std::bad_alloc();
    if (!result)
        return fail(QString::fromUtf8(result.description()),
                    {{QStringLiteral("offset"), qint64(result.offset)}});
    if (!checkDocument(*document, &parsed->database))
        return false;
    if (!collectObjects(parsed->database, InfoAmongRows::Allowed, &parsed->objects))
        return fail(QStringLiteral("an object inside another element"));
    parsed->documents.push_back(std::move(document));
    return true;
}

// A large file is parsed in parts on several threads: the head (everything before the first
// object, closed by hand) and runs of whole objects cut at object tags, each parsed as a
// fragment. Every part runs from its cut to the next, and the checked text holds no NUL, so
// each part is parsed to its last byte; each must hold as many objects as object tags start in
// it. Whatever this cannot vouch for gives NotTried (the buffer is untouched) or Spoiled (parts
// were parsed in place), and the whole-document parse decides.
XmlStoreReader::Impl::Outcome XmlStoreReader::Impl::parseInParts(char* data, size_t size,
                                                                 ParsedStore* parsed) {
    const char* end = data + size;
    const char* first = findObjectTag(data, end);
    const size_t closeAt = std::string_view(data, size).rfind("</database");
    if (partsFor(size) < 2 || !first || closeAt == std::string_view::npos || data + closeAt <= first)
        return Outcome::NotTried;
    const char* close = data + closeAt;
    const char* tail = close + std::strlen("</database");
    while (tail < end && isSpace(*tail))
        ++tail;
    if (tail == end || *tail++ != '>' || !blank(tail, end))
        return Outcome::NotTried;

    std::string head(data, size_t(first - data));
    head += "</database>";
    auto headDocument = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result headResult =
        headDocument->load_buffer(head.data(), head.size(), ParseOptions, pugi::encoding_utf8);
    if (!headResult || !checkDocument(*headDocument, &parsed->database) ||
        !collectObjects(parsed->database, InfoAmongRows::Allowed, &parsed->objects)) {
        error = StoreError();
        return Outcome::NotTried;
    }

    const std::vector<const char*> cuts = cutsForParts(first, close);
    const size_t parts = cuts.size() - 1;
    std::vector<std::unique_ptr<pugi::xml_document>> documents(parts);
    std::vector<std::vector<pugi::xml_node>> objects(parts);
    std::vector<char> parsedOK(parts, 0); // not vector<bool>: each thread writes its own element
    runInParallel(parts, [&](size_t part) {
        if (hasSpecialMarkup(cuts[part], cuts[part + 1]))
            return;
        const size_t tags = countObjectTags(cuts[part], cuts[part + 1]);
        documents[part] = std::make_unique<pugi::xml_document>();
        char* from = data + (cuts[part] - data);
        const size_t length = size_t(cuts[part + 1] - cuts[part]);
        // A databaseInfo among the rows is read where it stands, by the whole-document parse.
        parsedOK[part] = documents[part]->load_buffer_inplace(
                             from, length, ParseOptions | pugi::parse_fragment, pugi::encoding_utf8) &&
                         collectObjects(*documents[part], InfoAmongRows::NotAllowed, &objects[part]) &&
                         objects[part].size() == tags;
    });
    if (std::find(parsedOK.begin(), parsedOK.end(), 0) != parsedOK.end())
        return Outcome::Spoiled;

    for (const std::vector<pugi::xml_node>& partObjects : objects)
        parsed->objects.insert(parsed->objects.end(), partObjects.begin(), partObjects.end());
    parsed->documents.push_back(std::move(headDocument));
    for (std::unique_ptr<pugi::xml_document>& document : documents)
        parsed->documents.push_back(std::move(document));
    return Outcome::Parsed;
}

std::vector<const char*> XmlStoreReader::Impl::cutsForParts(const char* first, const char* close) {
    const size_t threads = partsFor(size_t(close - first));
    std::vector<const char*> cuts{first};
    for (size_t part = 1; part < threads; ++part) {
        const char* target = first + (close - first) * ptrdiff_t(part) / ptrdiff_t(threads);
        if (const char* cut = findObjectTag(std::max(target, cuts.back() + 1), close))
            cuts.push_back(cut);
    }
    cuts.push_back(close);
    return cuts;
}

bool XmlStoreReader::Impl::checkDocument(const pugi::xml_document& document, pugi::xml_node* database) {
    if (!checkDoctype(document))
        return false;
    *database = rootElement(document);
    return bool(*database);
}

bool XmlStoreReader::Impl::checkDoctype(const pugi::xml_document& document) {
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_doctype)
            continue;
        // An internal subset is where entities would be declared; the store never has one.
        char quote = 0;
        for (const char* c = node.value(); *c; ++c) {
            if (quote)
                quote = *c == quote ? 0 : quote;
            else if (*c == '"' || *c == '\'')
                quote = *c;
            else if (*c == '[')
                return fail(QStringLiteral("the document type declares its own entities"));
        }
    }
    return true;
}

pugi::xml_node XmlStoreReader::Impl::rootElement(const pugi::xml_document& document) {
    pugi::xml_node root;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        if (root) {
            fail(QStringLiteral("more than one root element"));
            return {};
        }
        root = node;
    }
    if (!root || !named(root.name(), "database")) {
        fail(QStringLiteral("the root element is not database"));
        return {};
    }
    return root;
}

bool XmlStoreReader::Impl::readStore(const ParsedStore& parsed, XmlStoreHeader* header,
                                     std::vector<ManagedObjectPtr>* rows) {
    for (pugi::xml_node node = parsed.database.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element && named(node.name(), "databaseInfo") &&
            !readInfo(node, header))
            return false;
    return readRows(parsed.objects, header, rows);
}

bool XmlStoreReader::Impl::readInfo(pugi::xml_node info, XmlStoreHeader* header) {
    for (pugi::xml_node node = info.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        if (named(node.name(), "metadata")) {
            if (!readMetadata(node, header))
                return false;
            continue;
        }
        const bool isUUID = named(node.name(), "UUID");
        const bool isNextID = named(node.name(), "nextObjectID");
        if (!isUUID && !isNextID)
            continue;
        const std::optional<XmlTextDecoder::Text> text = decoder.textOf(node);
        if (!text)
            return fail(QStringLiteral("an undeclared entity reference"));
        if (isUUID) {
            header->uuid = QString::fromUtf8(text->view.data(), qsizetype(text->view.size())).trimmed();
            continue;
        }
        const std::optional<qint64> next = StoreValueText::parseInteger(text->view);
        if (!next || *next < 1)
            return fail(QStringLiteral("nextObjectID is not a number"));
        if (*next > XmlStoreHeader::MaxObjectID + 1)
            return fail(QStringLiteral("nextObjectID is beyond the id range"));
        header->nextObjectID = *next;
    }
    return true;
}

bool XmlStoreReader::Impl::readMetadata(pugi::xml_node metadata, XmlStoreHeader* header) {
    bool tooDeep = false;
    const bool standard = referencesAreStandard(metadata) &&
                          XmlNodes::visitDescendants(metadata, [&](pugi::xml_node node, size_t depth) {
                              tooDeep = depth > MaxMetadataDepth;
                              return !tooDeep && referencesAreStandard(node);
                          });
    if (tooDeep)
        return fail(QStringLiteral("the metadata nests too deeply"));
    if (!standard)
        return fail(QStringLiteral("an undeclared entity or a character XML does not allow in the metadata"));
    // Texts were not unescaped on parsing, so printing them unescaped gives back what was read.
    ByteArrayWriter writer;
    for (pugi::xml_node node = metadata.first_child(); node; node = node.next_sibling())
        node.print(writer, "    ", pugi::format_indent | pugi::format_no_escapes, pugi::encoding_utf8, 3);
    header->metadata = writer.out;
    return true;
}

// The node's own text and attribute values; the metadata is written back as it was read, so a
// reference to a character XML does not allow is refused rather than dropped.
bool XmlStoreReader::Impl::referencesAreStandard(pugi::xml_node node) {
    std::string ignored;
    const auto standard = [&](const char* raw) {
        return StoreValueText::decodeReferences(raw, &ignored, StoreValueText::NonXmlReference::Refuse);
    };
    if (node.type() != pugi::node_cdata && !standard(node.value()))
        return false;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute())
        if (!standard(attribute.value()))
            return false;
    return true;
}

bool XmlStoreReader::Impl::readRows(const std::vector<pugi::xml_node>& objects, XmlStoreHeader* header,
                                    std::vector<ManagedObjectPtr>* rows) {
    const XmlRowReader::Schema schema(model);
    const size_t threads = ::partsFor(objects.size(), RowsPerThread, maxParallelParts());
    std::vector<XmlRowReader> readers;
    readers.reserve(threads);
    for (size_t part = 0; part < threads; ++part)
        readers.emplace_back(schema, context);
    std::vector<char> succeeded(threads, 0);
    rows->resize(objects.size());
    // Objects are independent and the documents are only read, so ranges convert in parallel.
    runInParallel(threads, [&](size_t part) {
        const size_t first = objects.size() * part / threads;
        const size_t last = objects.size() * (part + 1) / threads;
        succeeded[part] = readers[part].read(objects, first, last, rows);
    });
    std::vector<quint64> ids;
    ids.reserve(objects.size());
    for (size_t part = 0; part < threads; ++part) {
        if (!succeeded[part]) {
            error = readers[part].error(); // the first bad object in file order
            return false;
        }
        ids.insert(ids.end(), readers[part].ids().begin(), readers[part].ids().end());
    }
    return checkIds(&ids, header);
}

bool XmlStoreReader::Impl::checkIds(std::vector<quint64>* ids, XmlStoreHeader* header) {
    std::sort(ids->begin(), ids->end());
    const auto repeated = std::adjacent_find(ids->begin(), ids->end());
    if (repeated != ids->end())
        return fail(QStringLiteral("two objects share an id"),
                    {{QStringLiteral("id"), QStringLiteral("z%1").arg(*repeated)}});
    if (!ids->empty())
        header->nextObjectID = std::max(header->nextObjectID, qint64(ids->back()) + 1);
    return true;
}

XmlStoreReader::XmlStoreReader(const ManagedObjectModel& model, ManagedObjectContext* context)
    : XmlStoreReader(model, context, Splitting()) {}

XmlStoreReader::XmlStoreReader(const ManagedObjectModel& model, ManagedObjectContext* context,
                               Splitting splitting)
    : m_model(model), m_context(context), m_splitting(splitting) {}

bool XmlStoreReader::read(const FileSource& source, XmlStoreHeader* header,
                          std::vector<ManagedObjectPtr>* rows, StoreError* error) {
    Impl impl{m_model, m_context, m_splitting, {}, {}};
    try {
        return readBytes(impl, source, header, rows, error);
    } catch (const std::bad_alloc&) {
        // A file larger than the memory left: an error to report, not a reason to end.
        *error = StoreError::make(
            StoreErrorCode::ReadFailed, QStringLiteral("The store file could not be read."),
            {{QStringLiteral("reason"), QStringLiteral("there is not enough memory to read it")}});
        return false;
    }
}

bool XmlStoreReader::readBytes(Impl& impl, const FileSource& source, XmlStoreHeader* header,
                               std::vector<ManagedObjectPtr>* rows, StoreError* error) {
    const auto failed = [&] {
        *error = impl.error;
        return false;
    };
    FileBytes bytes;
    if (!impl.load(source, &bytes, error))
        return failed();
    ParsedStore parsed;
    const Impl::Outcome outcome = impl.parseInParts(bytes.data.get(), bytes.size, &parsed);
    if (outcome == Impl::Outcome::Spoiled) {
        parsed = ParsedStore();
        if (!impl.load(source, &bytes, error))
            return failed();
    }
    if (outcome != Impl::Outcome::Parsed && !impl.parseWhole(bytes.data.get(), bytes.size, &parsed))
        return failed();
    XmlStoreHeader read;
    std::vector<ManagedObjectPtr> objects;
    if (!impl.readStore(parsed, &read, &objects))
        return failed();
    if (read.uuid.isEmpty())
        read.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    *header = std::move(read);
    *rows = std::move(objects);
    return true;
}
