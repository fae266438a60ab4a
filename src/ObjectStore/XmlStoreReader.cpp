#include "XmlStoreReader.h"

#include "MetadataDict.h"
#include "ParallelWork.h"
#include "StoreValueText.h"
#include "SystemCalls.h"
#include "XmlNodes.h"
#include "XmlRowReader.h"
#include "XmlTextDecoder.h"
#include <cerrno>

#include <QUuid>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <pugixml.hpp>
#include <span>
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

// Digits with an optional sign between blanks, however many: an integer, whether or not it fits.
bool isIntegerText(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr std::string_view ObjectTag = "<object";
constexpr size_t TagLength = ObjectTag.size();

// The start of the next "<object" tag in [from, to), nullptr when there is none.
const char* findObjectTag(const char* from, const char* to) {
    while (from < to) {
        const std::string_view rest(from, size_t(to - from));
        const size_t at = rest.find(ObjectTag);
        if (at == std::string_view::npos || at + TagLength >= rest.size())
            return nullptr;
        const char next = rest[at + TagLength];
        if (isSpace(next) || next == '>' || next == '/')
            return from + at;
        from += at + 1;
    }
    return nullptr;
}

// Where an object tag that may go on past `end` starts: the last bytes of [begin, end) when they
// are the start of "<object" (or all of it, the byte that ends the name not yet read); end when
// they are not.
const char* startOfCutTag(const char* begin, const char* end) {
    for (const char* at = end - std::min(size_t(end - begin), TagLength); at < end; ++at)
        if (ObjectTag.starts_with(std::string_view(at, size_t(end - at))))
            return at;
    return end;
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

// The whole file read into one buffer, for the whole-document parse.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
};

// The file parsed as one document.
struct ParsedStore {
    pugi::xml_document document;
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

// How far a part that holds an object tag reads past its nominal end before it looks for the tag
// ending it, at most a part's length: that tag is then usually in hand without another read.
constexpr size_t WindowMargin = 64 * 1024;

// How much of the end of the file is read at a time to find where the database element closes, at
// most a part's length.
constexpr size_t TailBytes = 64 * 1024;

// What closes the head by hand.
constexpr std::string_view DatabaseEndTag = "</database>";

// Room a window keeps past the bytes it holds, so that the head is closed by hand in place.
constexpr size_t RoomAfterWindow = DatabaseEndTag.size();

// Bytes of the file in one buffer, reused from part to part; it grows when a part needs more.
class FileWindow {
public:
    explicit FileWindow(const XmlStoreReader::FileSource& source) : m_source(source) {}

    // Holds [from, to) afterwards.
    bool read(size_t from, size_t to) {
        m_from = m_to = from;
        return extend(to);
    }
    // Reads on up to `to`, keeping what it holds.
    bool extend(size_t to) {
        if (to <= m_to)
            return true;
        if (to - m_from + RoomAfterWindow > m_capacity)
            grow(std::max(to - m_from + RoomAfterWindow, m_capacity * 2));
        // A failed read is not reported from here: the whole-file read that follows reports it.
        StoreError ignored;
        if (!m_source.read(m_to, to - m_to, m_buffer.get() + (m_to - m_from), &ignored))
            return false;
        m_to = to;
        return true;
    }

    // Writes the database end tag just after [start, end), over the bytes held there (or in the
    // room kept past them), for a parse in place; the window then holds [start, end) of the file.
    void closeDatabaseAt(size_t end) {
        std::memcpy(at(end), DatabaseEndTag.data(), DatabaseEndTag.size());
        m_to = end;
    }

    size_t start() const { return m_from; }
    size_t end() const { return m_to; }
    char* at(size_t offset) const { return m_buffer.get() + (offset - m_from); }
    size_t offsetOf(const char* at) const { return m_from + size_t(at - m_buffer.get()); }

private:
    struct FreeBytes {
        void operator()(char* bytes) const { std::free(bytes); }
    };

    // Keeps what the window holds. A large buffer is grown where it stands or moved by the system
    // without a copy, so that a window holding a long run never holds it twice on the way.
    void grow(size_t capacity) {
        if (m_to == m_from)
            m_buffer.reset(); // nothing to keep
        char* grown = static_cast<char*>(std::realloc(m_buffer.get(), capacity));
        if (!grown)
            throw std::bad_alloc();
        static_cast<void>(m_buffer.release()); // realloc took it
        m_buffer.reset(grown);
        m_capacity = capacity;
    }

    const XmlStoreReader::FileSource& m_source;
    std::unique_ptr<char, FreeBytes> m_buffer;
    size_t m_capacity = 0;
    size_t m_from = 0;
    size_t m_to = 0;
};

// Where [begin, end) ends once its trailing blanks are left out.
const char* endOfText(const char* begin, const char* end) {
    return std::find_if_not(std::reverse_iterator(end), std::reverse_iterator(begin), isSpace).base();
}

// Whether the text before `end` closes an element (an end tag or an empty-element tag), as it
// does before blanks between objects; the tag is looked for in its last bytes only. A guess that
// decides no more than whether blanks after the text are held.
bool closesAnElement(const char* begin, const char* end) {
    const size_t length = std::min<size_t>(size_t(end - begin), 256);
    const std::string_view text(end - length, length);
    const size_t open = text.rfind('<');
    return text.ends_with('>') &&
           (text.ends_with("/>") || (open != std::string_view::npos && text.substr(open).starts_with("</")));
}

// Where a run of whole objects ends: the next object tag (or the limit), and where the text
// before it ends, the blanks just before it left out.
struct Cut {
    size_t tag;
    size_t textEnd;
};

// The first object tag at or after `from` whose tag name ends before `limit` (limit when there is
// none), reading on in steps as far as needed; nullopt when the file cannot be read. The window
// holds `from`, and afterwards everything from its start up to the cut's textEnd.
//
// Blanks just before an object tag or the close can be left out of a part: a fragment cut there
// ends either outside every element, where blanks are no child, or inside an open tag or element,
// which is refused with them or without them. So once a step of blanks follows the end of an
// element, the run is not held but scanned through `spare` a step at a time: blanks between
// objects cost a step of memory however long they run. Text after such a run means it was inside
// the part after all: the window then reads the run and holds on from there. Blanks after other
// text are most likely inside a value, and are held from the start rather than read twice.
std::optional<Cut> nextCut(FileWindow& window, FileWindow& spare, size_t from, size_t limit, size_t step) {
    Cut cut{limit, window.offsetOf(endOfText(window.at(window.start()), window.at(from)))};
    const FileWindow* last = &window; // holds the bytes read last, from searchFrom on
    size_t searchFrom = from;
    while (true) {
        const char* begin = last->at(searchFrom);
        const char* end = last->at(last->end());
        const char* tag = findObjectTag(begin, end);
        const size_t scanned = last->end();
        // A tag cut off by the end of what was read is not text: the next step reads it whole.
        const char* text = endOfText(begin, tag ? tag : scanned < limit ? startOfCutTag(begin, end) : end);
        if (text != begin)
            cut.textEnd = std::max(cut.textEnd, last->offsetOf(text));
        if (tag)
            cut.tag = last->offsetOf(tag);
        if (tag || scanned >= limit)
            break;
        if (cut.textEnd > window.end() && !window.extend(scanned))
            return std::nullopt;
        const size_t next = std::min(limit, scanned + step);
        // A tag may have been cut off by the old end.
        searchFrom = std::max(from, scanned - std::min(scanned, TagLength));
        const bool hold =
            window.end() == scanned && (scanned - cut.textEnd < step ||
                                        !closesAnElement(window.at(window.start()), window.at(cut.textEnd)));
        if (hold ? !window.extend(next) : !spare.read(searchFrom, next))
            return std::nullopt;
        last = hold ? &window : &spare;
    }
    if (cut.textEnd > window.end() && !window.extend(cut.textEnd))
        return std::nullopt;
    return cut;
}

// Where the last character of [begin, end) starts when its bytes go on past end; end when
// it is whole (or no character at all, which the check of the text refuses).
const char* startOfCutCharacter(const char* begin, const char* end) {
    const char* lead = end;
    while (lead > begin && end - lead < 4 && (static_cast<unsigned char>(*(lead - 1)) & 0xC0) == 0x80)
        --lead;
    if (lead == begin)
        return end;
    --lead;
    const unsigned char byte = static_cast<unsigned char>(*lead);
    const ptrdiff_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return end - lead < length ? lead : end;
}

} // namespace

struct XmlStoreReader::Impl {
    // One of the parts in hand at once: its window of the file, the part parsed in place there,
    // and the reader that turns the part's objects into rows. Reused for part after part.
    struct PartSlot {
        PartSlot(const FileSource& source, const XmlRowReader::Schema& schema, ManagedObjectContext* context)
            : window(source), spare(source), rows(schema, context) {}
        FileWindow window;
        FileWindow spare; // the steps of a run of blanks read through and not held
        pugi::xml_document document;
        std::vector<pugi::xml_node> objects;
        XmlRowReader rows;
        size_t firstOrder = 0; // the store order of its first object
        bool ok = false;
    };

    const ManagedObjectModel& model;
    ManagedObjectContext* context;
    Splitting splitting;
    XmlTextDecoder decoder;
    StoreError error;

    bool fail(const QString& reason, const QVariantMap& details = {});
    bool failOnNonXmlText(size_t offset);
    size_t maxParts() const;
    size_t partsFor(size_t size) const;
    bool refusesTextBeforeFirstObject(const FileSource& source);
    bool readInParts(const FileSource& source, XmlStoreHeader* header, std::vector<ManagedObjectPtr>* rows);
    std::optional<size_t> findClose(const FileSource& source);
    std::optional<size_t> readHead(const FileSource& source, size_t close, XmlStoreHeader* header);
    bool parsePart(PartSlot& slot, size_t from, size_t to, size_t close) const;
    bool readWhole(const FileSource& source, XmlStoreHeader* header, std::vector<ManagedObjectPtr>* rows);
    bool load(const FileSource& source, FileBytes* bytes);
    bool parseWhole(char* data, size_t size, ParsedStore* parsed);
    bool checkDocument(const pugi::xml_document& document, pugi::xml_node* database);
    bool checkDoctype(const pugi::xml_document& document);
    pugi::xml_node rootElement(const pugi::xml_document& document);
    bool readStore(const ParsedStore& parsed, XmlStoreHeader* header, std::vector<ManagedObjectPtr>* rows);
    bool readInfos(pugi::xml_node database, XmlStoreHeader* header);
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

bool XmlStoreReader::Impl::failOnNonXmlText(size_t offset) {
    return fail(QStringLiteral("text that is not UTF-8, or a character XML does not allow"),
                {{QStringLiteral("offset"), qint64(offset)}});
}

size_t XmlStoreReader::Impl::maxParts() const {
    return splitting.maxParts ? splitting.maxParts : maxParallelParts();
}

size_t XmlStoreReader::Impl::partsFor(size_t size) const {
    return ::partsFor(size, splitting.bytesPerPart, maxParts());
}

// Whether a byte XML does not allow stands before the first object tag; when one does, the
// error is the whole-document check's. The file is read a part at a time and each part looked at
// before the next is read, so that a file whose header is followed by nothing but NUL bytes is
// refused after reading at most one part beyond the first of them, however large it is. A file
// of one part is left to the whole-document check, which reads no more than that.
bool XmlStoreReader::Impl::refusesTextBeforeFirstObject(const FileSource& source) {
    if (partsFor(source.size) < 2)
        return false;
    std::vector<char> window; // bytes of the file from windowStart on
    size_t windowStart = 0;
    size_t checked = 0; // bytes of the window found to be text XML allows
    for (size_t readTo = 0; readTo < source.size;) {
        const size_t length = std::min(splitting.bytesPerPart, source.size - readTo);
        const size_t kept = window.size();
        window.resize(kept + length);
        StoreError ignored;
        if (!source.read(readTo, length, window.data() + kept, &ignored))
            return false; // the reading that follows reports it
        readTo += length;
        const char* begin = window.data();
        const char* end = begin + window.size();
        const char* tag = findObjectTag(begin, end);
        const char* limit = tag ? tag : readTo == source.size ? end : startOfCutCharacter(begin, end);
        const size_t checkTo = std::max(checked, size_t(limit - begin));
        const size_t bad =
            StoreValueText::findNonXmlText(std::string_view(begin + checked, checkTo - checked));
        if (bad != std::string_view::npos)
            return !failOnNonXmlText(windowStart + checked + bad);
        if (tag)
            return false;
        // What follows the checked text, and a tag perhaps cut by the part's end, are kept.
        const size_t keepFrom = std::min(checkTo, window.size() - std::min(window.size(), TagLength));
        window.erase(window.begin(), window.begin() + ptrdiff_t(keepFrom));
        windowStart += keepFrom;
        checked = checkTo - keepFrom;
    }
    return false;
}

// A large file is read in parts cut at object tags: the head (everything before the first
// object, closed by hand), then runs of whole objects, each parsed as a fragment in its own
// window of the file. Each round parses the next parts side by side and turns the parts of the
// round before into rows, so that a slot's window and document are reused for its next part
// only once its rows are made. The checked text of a part holds no NUL, so each is parsed to
// its last byte, and each must hold as many objects as object tags start in it. Whatever this
// cannot vouch for gives false, and the whole-document parse decides: it gives the refusal.
bool XmlStoreReader::Impl::readInParts(const FileSource& source, XmlStoreHeader* header,
                                       std::vector<ManagedObjectPtr>* rows) {
    if (partsFor(source.size) < 2)
        return false;
    const std::optional<size_t> close = findClose(source);
    const std::optional<size_t> first = close ? readHead(source, *close, header) : std::nullopt;
    if (!first)
        return false;
    const size_t step = splitting.bytesPerPart;
    const size_t count = (*close - *first + step - 1) / step;
    const auto nominalStart = [&](size_t part) { return std::min(*close, *first + part * step); };

    const XmlRowReader::Schema schema(model);
    std::vector<std::unique_ptr<PartSlot>> partSlots;
    for (size_t slot = 0; slot < std::min(maxParts(), count); ++slot)
        partSlots.push_back(std::make_unique<PartSlot>(source, schema, context));
    std::vector<ManagedObjectPtr> read;
    for (size_t next = 0, inHand = 0; next < count || inHand > 0;) {
        const size_t starting = std::min(partSlots.size(), count - next);
        const size_t busy = std::max(inHand, starting);
        runInParallel(busy, [&](size_t index) {
            PartSlot& slot = *partSlots[index];
            slot.ok = index >= inHand ||
                      slot.rows.read(slot.objects, slot.firstOrder, read.data() + slot.firstOrder);
            if (slot.ok && index < starting)
                slot.ok = parsePart(slot, nominalStart(next + index), nominalStart(next + index + 1), *close);
        });
        for (size_t index = 0; index < busy; ++index)
            if (!partSlots[index]->ok)
                return false;
        for (size_t index = 0; index < starting; ++index) {
            partSlots[index]->firstOrder = read.size();
            read.resize(read.size() + partSlots[index]->objects.size());
        }
        next += starting;
        inHand = starting;
    }
    std::vector<quint64> ids;
    ids.reserve(read.size());
    for (const std::unique_ptr<PartSlot>& slot : partSlots)
        ids.insert(ids.end(), slot->rows.ids().begin(), slot->rows.ids().end());
    if (!checkIds(&ids, header))
        return false;
    *rows = std::move(read);
    return true;
}

// Where the database element closes: the last "</database", followed by nothing but blanks, its
// ">" and blanks. nullopt when the file does not end so. The blanks are read back a tail's length
// at a time and not held, however many there are.
std::optional<size_t> XmlStoreReader::Impl::findClose(const FileSource& source) {
    static constexpr std::string_view Close = "</database";
    FileWindow window(source);
    const size_t tail = std::min(TailBytes, splitting.bytesPerPart);
    // The offset of the last byte before `end` that is not a blank; the window holds it.
    const auto lastText = [&](size_t end) -> std::optional<size_t> {
        while (end > 0) {
            if ((end <= window.start() || end > window.end()) && !window.read(end - std::min(end, tail), end))
                return std::nullopt;
            const char* begin = window.at(window.start());
            const char* text = endOfText(begin, window.at(end));
            if (text != begin)
                return window.offsetOf(text) - 1;
            end = window.start();
        }
        return std::nullopt;
    };
    const std::optional<size_t> closing = lastText(source.size);
    if (!closing || *window.at(*closing) != '>')
        return std::nullopt;
    const std::optional<size_t> name = lastText(*closing);
    if (!name || *name + 1 < Close.size())
        return std::nullopt;
    const size_t at = *name + 1 - Close.size();
    if ((at < window.start() && !window.read(at, *name + 1)) ||
        std::string_view(window.at(at), Close.size()) != Close)
        return std::nullopt;
    return at;
}

// Reads the file up to its first object tag, parses that head closed by hand and reads the
// database info in it. The offset of the first object tag; nullopt when the head is not one
// the parts can follow. Blanks before the first object are left out of the head (see nextCut),
// and the head is closed in the window it was read into and parsed there: blanks before the
// root or among the database info, which the head must hold, are held once.
std::optional<size_t> XmlStoreReader::Impl::readHead(const FileSource& source, size_t close,
                                                     XmlStoreHeader* header) {
    FileWindow window(source);
    FileWindow spare(source);
    if (!window.read(0, std::min(close, splitting.bytesPerPart)))
        return std::nullopt;
    const std::optional<Cut> first = nextCut(window, spare, 0, close, splitting.bytesPerPart);
    if (!first || first->tag == close)
        return std::nullopt;
    const std::string_view text(window.at(0), first->textEnd);
    if (StoreValueText::findNonXmlText(text) != std::string_view::npos)
        return std::nullopt;
    window.closeDatabaseAt(first->textEnd);
    pugi::xml_document document;
    pugi::xml_node database;
    std::vector<pugi::xml_node> objects;
    if (!document.load_buffer_inplace(window.at(0), text.size() + DatabaseEndTag.size(), ParseOptions,
                                      pugi::encoding_utf8) ||
        !checkDocument(document, &database) || !collectObjects(database, InfoAmongRows::Allowed, &objects) ||
        !objects.empty() || !readInfos(database, header))
        return std::nullopt;
    return first->tag;
}

// Reads the part whose object tags start in [from, to) and parses it in place: the objects from
// the first tag in that range up to the first tag at or after `to`, none when no tag starts in
// the range. A part in a long run without a tag finds that out from its own range (and the length
// of a tag past it), so that only the part before the run reads through it. False when the part
// cannot be vouched for as a run of whole objects.
bool XmlStoreReader::Impl::parsePart(PartSlot& slot, size_t from, size_t to, size_t close) const {
    slot.objects.clear();
    FileWindow& window = slot.window;
    if (!window.read(from, std::min(close, to + TagLength)))
        return false;
    const char* first = findObjectTag(window.at(from), window.at(window.end()));
    if (!first || window.offsetOf(first) >= to)
        return true;
    const size_t start = window.offsetOf(first);
    if (!window.extend(std::min(close, to + std::min(WindowMargin, splitting.bytesPerPart))))
        return false;
    const std::optional<Cut> end = nextCut(window, slot.spare, to, close, splitting.bytesPerPart);
    if (!end)
        return false;
    char* begin = window.at(start);
    const size_t length = end->textEnd - start;
    // Checked before the parse: the parser takes a NUL for the end of its input.
    if (StoreValueText::findNonXmlText(std::string_view(begin, length)) != std::string_view::npos ||
        hasSpecialMarkup(begin, begin + length))
        return false;
    const size_t tags = countObjectTags(begin, begin + length);
    // A databaseInfo among the rows is read where it stands, by the whole-document parse.
    const pugi::xml_parse_result result = slot.document.load_buffer_inplace(
        begin, length, ParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
    if (result.status == pugi::status_out_of_memory)
        throw std::bad_alloc();
    return result && collectObjects(slot.document, InfoAmongRows::NotAllowed, &slot.objects) &&
           slot.objects.size() == tags;
}

// Whatever the parts could not vouch for, the whole-document parse decides.
bool XmlStoreReader::Impl::readWhole(const FileSource& source, XmlStoreHeader* header,
                                     std::vector<ManagedObjectPtr>* rows) {
    error = StoreError();
    *header = XmlStoreHeader();
    rows->clear();
    FileBytes bytes;
    ParsedStore parsed;
    return load(source, &bytes) && parseWhole(bytes.data.get(), bytes.size, &parsed) &&
           readStore(parsed, header, rows);
}

// The whole file's bytes, checked to be text a parser may be given: the parser itself takes a
// NUL for the end of its input and lets bad UTF-8 through.
bool XmlStoreReader::Impl::load(const FileSource& source, FileBytes* bytes) {
    // Uninitialized on purpose: the parser works in this buffer, and zeroing it costs time.
    bytes->data = std::make_unique_for_overwrite<char[]>(source.size + 1);
    bytes->size = source.size;
    if (!source.read(0, source.size, bytes->data.get(), &error))
        return false;
    const char* data = bytes->data.get();
    if (blank(data, data + bytes->size))
        return fail(QStringLiteral("the file is empty"));
    const size_t bad = findNonXmlText(data, bytes->size, partsFor(bytes->size));
    return bad == std::string_view::npos || failOnNonXmlText(bad);
}

bool XmlStoreReader::Impl::parseWhole(char* data, size_t size, ParsedStore* parsed) {
    const pugi::xml_parse_result result =
        parsed->document.load_buffer_inplace(data, size, ParseOptions, pugi::encoding_utf8);
    if (result.status == pugi::status_out_of_memory)
        throw std::bad_alloc();
    if (!result)
        return fail(QString::fromUtf8(result.description()),
                    {{QStringLiteral("offset"), qint64(result.offset)}});
    if (!checkDocument(parsed->document, &parsed->database))
        return false;
    if (!collectObjects(parsed->database, InfoAmongRows::Allowed, &parsed->objects))
        return fail(QStringLiteral("an object inside another element"));
    return true;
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
    return readInfos(parsed.database, header) && readRows(parsed.objects, header, rows);
}

bool XmlStoreReader::Impl::readInfos(pugi::xml_node database, XmlStoreHeader* header) {
    for (pugi::xml_node node = database.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element && named(node.name(), "databaseInfo") &&
            !readInfo(node, header))
            return false;
    return true;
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
        if (!isIntegerText(text->view))
            return fail(QStringLiteral("nextObjectID is not a number"));
        // A counter that leaves no id to give (or none a reader can take) costs the file nothing:
        // the rows' own ids say where new ones go, one past the largest.
        const std::optional<qint64> next = StoreValueText::parseInteger(text->view);
        const bool usable = next && *next >= 1 && *next <= XmlStoreHeader::MaxObjectID;
        header->nextObjectID = usable ? *next : 1;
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
        succeeded[part] =
            readers[part].read(std::span(objects).subspan(first, last - first), first, rows->data() + first);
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

namespace {

// The 1-based line of a refusal's byte offset, so that a user can find the spot in an editor.
// The parse works on the bytes in place, so the line is counted on a fresh read of the file.
void addLineOfOffset(const XmlStoreReader::FileSource& source, StoreError* error) {
    bool known = false;
    const qint64 offset = error->userInfo.value(QStringLiteral("offset")).toLongLong(&known);
    if (!known || offset < 0 || size_t(offset) > source.size)
        return;
    constexpr size_t Chunk = 1024 * 1024;
    std::vector<char> buffer(Chunk);
    qint64 line = 1;
    StoreError ignored;
    for (size_t from = 0; from < size_t(offset); from += Chunk) {
        const size_t length = std::min(Chunk, size_t(offset) - from);
        if (!source.read(from, length, buffer.data(), &ignored))
            return;
        line += std::count(buffer.data(), buffer.data() + length, '\n');
    }
    error->userInfo.insert(QStringLiteral("line"), line);
}

} // namespace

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
    XmlStoreHeader read;
    std::vector<ManagedObjectPtr> objects;
    if (impl.refusesTextBeforeFirstObject(source) ||
        (!impl.readInParts(source, &read, &objects) && !impl.readWhole(source, &read, &objects))) {
        *error = impl.error;
        addLineOfOffset(source, error);
        return false;
    }
    if (read.uuid.isEmpty())
        read.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    *header = std::move(read);
    *rows = std::move(objects);
    return true;
}

std::optional<QByteArray> saveMarkIn(const QByteArray& metadata) {
    const std::optional<QString> mark = MetadataDict::stringValue(metadata, QString::fromLatin1(SaveMarkKey));
    if (!mark)
        return std::nullopt;
    return mark->toUtf8();
}

namespace {

constexpr qsizetype MarkReadStep = 64 * 1024;
constexpr std::string_view MetadataOpening = "<metadata>";
constexpr std::string_view MetadataClosing = "</metadata>";

// The end of what the head can hold in `head` read so far: where the metadata closes, or the first
// object starts (the head holds no metadata then); -1 while neither was read.
qsizetype endOfHeadIn(const QByteArray& head, qsizetype lookFrom) {
    const char* begin = head.constData();
    const std::string_view text(begin, size_t(head.size()));
    const size_t closing = text.find(MetadataClosing, size_t(lookFrom));
    const char* object = findObjectTag(begin + lookFrom, begin + head.size());
    const qsizetype objectAt = object ? qsizetype(object - begin) : -1;
    if (closing != std::string_view::npos && (objectAt < 0 || qsizetype(closing) < objectAt))
        return qsizetype(closing);
    return objectAt;
}

} // namespace

StoreHeadRead readStoreHead(int fd) {
    QByteArray head;
    qsizetype end = -1;
    while (end < 0) {
        const qsizetype from = head.size();
        head.resize(from + MarkReadStep);
        const ssize_t got = systemCalls().pread(fd, head.data() + from, size_t(MarkReadStep), off_t(from));
        if (got < 0 && errno == EINTR) {
            head.resize(from);
            continue;
        }
        if (got < 0)
            return {{}, {}, errno};
        head.resize(from + got);
        if (got == 0)
            break;
        // A tag cut by the step's end is found whole in the next look.
        end = endOfHeadIn(head, std::max<qsizetype>(0, from - qsizetype(MetadataClosing.size())));
    }
    StoreHeadRead read;
    const QByteArray uuidOpening = "<UUID>";
    if (const qsizetype uuidAt = head.indexOf(uuidOpening); uuidAt >= 0 && (end < 0 || uuidAt < end))
        if (const qsizetype uuidEnd = head.indexOf("</UUID>", uuidAt); uuidEnd >= 0 && (end < 0 || uuidEnd < end))
            read.uuid = QString::fromUtf8(head.mid(uuidAt + uuidOpening.size(), uuidEnd - uuidAt - uuidOpening.size()))
                            .trimmed();
    const qsizetype opening = head.indexOf(MetadataOpening.data());
    if (opening < 0 || end < opening || !head.mid(end).startsWith(MetadataClosing.data()))
        return read;
    const qsizetype start = opening + qsizetype(MetadataOpening.size());
    read.metadata = head.mid(start, end - start);
    return read;
}

SaveMarkRead readSaveMark(int fd) {
    const StoreHeadRead head = readStoreHead(fd);
    if (head.failure != 0)
        return {std::nullopt, head.failure};
    return {saveMarkIn(head.metadata), 0};
}
