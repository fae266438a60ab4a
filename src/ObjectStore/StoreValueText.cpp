/*
 * Converts store values between their text in the store's XML and their typed form, and checks
 * text for what XML cannot hold. Parsing trims only at the ends and refuses anything but one whole
 * value, answering an empty optional. Dates are milliseconds since the Unix epoch in memory and
 * seconds from a reference date in text. The char* append functions write into a buffer the caller
 * has made large enough and return the position after what they wrote, so calls chain.
 */
#include "StoreValueText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace StoreValueText {
namespace {

// Far beyond any real date, and small enough that milliseconds never overflow.
constexpr double MaxDateSeconds = 1e14;

// Only these four bytes are trimmed; a form feed at an end, for instance, stays and makes the
// parse fail.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// std::from_chars takes no leading '+', so one is dropped: "+5" becomes "5", while "+" alone and
// "+-5" are left for the parse to refuse.
std::string_view withoutPlus(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

// Succeeds only when the whole text is one number: "12a", an empty text and a value beyond the
// type's range all fail.
template <typename T> std::optional<T> parseWhole(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// The plain "[-]digits[.digits]" form the store writes, converted exactly in decimal and rounded
// half away from zero to milliseconds since the reference date.
std::optional<qint64> parsePlainSeconds(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t pos = 0;
    qint64 seconds = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        // Fourteen integer digits at most; a longer text falls to parseScientificSeconds, which
        // bounds it by MaxDateSeconds.
        if (pos >= 14)
            return std::nullopt;
        seconds = seconds * 10 + (text[pos] - '0');
    }
    if (pos == 0)
        return std::nullopt;
    qint64 millis = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    // After the digits only '.' or the end may follow; "12." gives 12000 ms.
    if (pos < text.size() && text[pos++] != '.')
        return std::nullopt;
    for (; pos < text.size(); ++pos, ++fractionDigits) {
        if (!isDigit(text[pos]))
            return std::nullopt;
        // Three fraction digits are milliseconds, the fourth only decides rounding, and later ones
        // must be digits but are ignored: "1.2345" gives 1235 ms and "-1.2345" gives -1235.
        if (fractionDigits < 3)
            millis = millis * 10 + (text[pos] - '0');
        else if (fractionDigits == 3)
            roundUp = text[pos] >= '5';
    }
    // Short fractions are scaled up: "2.5" gives 2500 ms.
    for (int digit = fractionDigits; digit < 3; ++digit)
        millis *= 10;
    const qint64 magnitude = seconds * 1000 + millis + (roundUp ? 1 : 0);
    return negative ? -magnitude : magnitude;
}

std::optional<qint64> parseScientificSeconds(std::string_view text) {
    // Takes forms the plain parse refuses, such as "1.5e3", which gives 1500000 ms; infinities and
    // NaN fail.
    const std::optional<double> seconds = parseWhole<double>(withoutPlus(text));
    if (!seconds || !std::isfinite(*seconds) || std::fabs(*seconds) > MaxDateSeconds)
        return std::nullopt;
    return std::llround(*seconds * 1000.0);
}

std::optional<char32_t> namedReference(std::string_view name) {
    if (name == "lt")
        return U'<';
    if (name == "gt")
        return U'>';
    if (name == "amp")
        return U'&';
    if (name == "apos")
        return U'\'';
    if (name == "quot")
        return U'"';
    return std::nullopt;
}

// A lowercase x marks hexadecimal, so "x41" and "65" give the same code. Empty numbers, codes past
// U+10FFFF and surrogate codes are refused.
std::optional<char32_t> numericReference(std::string_view digits) {
    int base = 10;
    if (!digits.empty() && digits.front() == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    quint32 code = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, code, base);
    if (digits.empty() || ec != std::errc() || ptr != end || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return char32_t(code);
}

void appendUtf8(std::string* out, char32_t code) {
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | (code >> 6)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(char(0xE0 | (code >> 12)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (code >> 18)));
        out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

char* appendLiteral(char* out, const char* literal) {
    const size_t length = std::strlen(literal);
    std::memcpy(out, literal, length);
    return out + length;
}

char* appendCharacterReference(char* out, unsigned code) {
    *out++ = '&';
    *out++ = '#';
    out = std::to_chars(out, out + 8, code).ptr;
    *out++ = ';';
    return out;
}

// Only for codes from U+0080. The lead and middle bytes depend on the length, and the last
// continuation byte is common to all: U+20AC gives E2 82 AC.
char* appendEncoded(char* out, char32_t code) {
    if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
    }
    *out++ = char(0x80 | (code & 0x3F));
    return out;
}

// The five characters XML reserves become named references; tab, line feed and other printable
// ASCII pass as they are.
char* appendAscii(char* out, char16_t unit) {
    switch (unit) {
    case '&':
        return appendLiteral(out, "&amp;");
    case '<':
        return appendLiteral(out, "&lt;");
    case '>':
        return appendLiteral(out, "&gt;");
    case '"':
        return appendLiteral(out, "&quot;");
    case '\'':
        return appendLiteral(out, "&apos;");
    case '\n':
    case '\t':
        *out++ = char(unit);
        return out;
    case '\r':
    case 0x7F:
        // A carriage return would not survive a reader's line-end handling, and DEL is invisible;
        // as references they come back exactly.
        return appendCharacterReference(out, unit);
    default:
        if (unit < 0x20)
            return out; // XML has no form for it, not even a reference
        *out++ = char(unit);
        return out;
    }
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence at bytes[at] when it is a character XML allows, else 0.
size_t xmlSequenceLength(const unsigned char* bytes, size_t at, size_t size) {
    // C3 A9 gives 2. The overlong C0 80 decodes to 0, below its smallest code 0x80, and gives 0,
    // as do a cut-off sequence, a stray continuation byte, a lead byte from F8 and an encoded
    // surrogate.
    const unsigned char lead = bytes[at];
    size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead < 0x80)
        return isXmlCharacter(lead) ? 1 : 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (size - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(bytes[at + i]))
            return 0;
        code = (code << 6) | (bytes[at + i] & 0x3F);
    }
    return code >= smallest && isXmlCharacter(code) ? length : 0;
}

// Whether all eight bytes of the word are printable ASCII: a byte below 0x20 borrows in the
// subtraction and sets its top bit, a byte from 0x80 has it set already.
bool allPrintableAscii(quint64 word) {
    return (((word - 0x2020202020202020ULL) | word) & 0x8080808080808080ULL) == 0;
}

// Any surrogate counts, paired or not, so text beyond the BMP takes storableText's slow path,
// which keeps the pairs.
bool isNonXmlUnit(char16_t unit) {
    return (unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r') || unit >= 0xFFFE ||
           QChar::isSurrogate(unit);
}

} // namespace

std::optional<qint64> parseInteger(std::string_view text) {
    return parseWhole<qint64>(withoutPlus(trimmed(text)));
}

// Any nonzero integer is true; words such as "true" fail.
std::optional<bool> parseBoolean(std::string_view text) {
    const std::optional<qint64> number = parseInteger(text);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

// Without asDouble a value beyond float's range fails. With it, the text is read as a double and
// such a value becomes an infinity of its sign: "1e39" gives +inf.
std::optional<float> parseFloat(std::string_view text, bool asDouble) {
    text = withoutPlus(trimmed(text));
    if (!asDouble)
        return parseWhole<float>(text);
    const std::optional<double> wide = parseWhole<double>(text);
    if (!wide)
        return std::nullopt;
    if (std::isfinite(*wide) && std::fabs(*wide) > double(FLT_MAX))
        return *wide > 0 ? HUGE_VALF : -HUGE_VALF;
    return float(*wide);
}

// The plain form is tried first, then the scientific one, and the result is moved from the
// reference date to the Unix epoch.
std::optional<qint64> parseDate(std::string_view text) {
    text = trimmed(text);
    std::optional<qint64> sinceReference = parsePlainSeconds(text);
    if (!sinceReference)
        sinceReference = parseScientificSeconds(text);
    if (!sinceReference)
        return std::nullopt;
    return *sinceReference + ReferenceDateMSecs;
}

// The XML 1.0 Char production: tab, line feed, carriage return, and all code points from U+0020
// except surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(char32_t code) {
    return code == '\t' || code == '\n' || code == '\r' || (code >= 0x20 && code < 0xD800) ||
           (code >= 0xE000 && code < 0xFFFE) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Returns the byte offset of the first byte that does not begin an allowed UTF-8 character, or
// npos.
size_t findNonXmlText(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t at = 0;
    while (at < size) {
        // Nearly all of a store file is printable ASCII: passed over a word at a time.
        for (quint64 word = 0; size - at >= sizeof word; at += sizeof word) {
            std::memcpy(&word, bytes + at, sizeof word);
            if (!allPrintableAscii(word))
                break;
        }
        if (at == size)
            break;
        // A word holding another byte is checked here one sequence at a time from the word's
        // start, after which word scanning resumes. The final bytes, fewer than a word, are always
        // checked this way.
        const size_t length = xmlSequenceLength(bytes, at, size);
        if (length == 0)
            return at;
        at += length;
    }
    return std::string_view::npos;
}

// Returns text as it is when every unit is allowed. Otherwise it keeps surrogate pairs, turns a
// lone surrogate into U+FFFD and drops other disallowed units: "a", U+0001, "b" gives "ab".
QString storableText(const QString& text) {
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype length = text.size();
    if (std::none_of(units, units + length, isNonXmlUnit))
        return text;
    QString stored;
    stored.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(units[i + 1])) {
            stored.append(QChar(unit)).append(QChar(units[++i]));
        } else if (QChar::isSurrogate(unit)) {
            stored.append(QChar(QChar::ReplacementCharacter));
        } else if (isXmlCharacter(unit)) {
            stored.append(QChar(unit));
        }
    }
    return stored;
}

// "a&lt;b" gives "a<b". A reference whose ';' is more than twelve bytes past its '&', or that
// names no known character, fails the decode. A valid reference to a character XML forbids, such
// as "&#1;", is dropped unless nonXml is Refuse.
bool decodeReferences(std::string_view raw, std::string* decoded, NonXmlReference nonXml) {
    decoded->clear();
    decoded->reserve(raw.size());
    size_t pos = 0;
    while (pos < raw.size()) {
        const size_t amp = raw.find('&', pos);
        if (amp == std::string_view::npos) {
            decoded->append(raw.substr(pos));
            break;
        }
        decoded->append(raw.substr(pos, amp - pos));
        const size_t semicolon = raw.find(';', amp + 1);
        if (semicolon == std::string_view::npos || semicolon - amp > 12)
            return false;
        const std::string_view name = raw.substr(amp + 1, semicolon - amp - 1);
        const std::optional<char32_t> code =
            !name.empty() && name.front() == '#' ? numericReference(name.substr(1)) : namedReference(name);
        if (!code)
            return false;
        if (isXmlCharacter(*code))
            appendUtf8(decoded, *code);
        else if (nonXml == NonXmlReference::Refuse)
            return false;
        pos = semicolon + 1;
    }
    return true;
}

char* appendInteger(char* out, qint64 value) {
    return std::to_chars(out, out + MaxNumberLength, value).ptr;
}

// Without a precision, to_chars writes the shortest text that reads back the same float.
char* appendFloat(char* out, float value) {
    return std::to_chars(out, out + MaxNumberLength, value).ptr;
}

// -1500 ms from the reference gives "-1.500" and seventeen zeros, which parsePlainSeconds reads
// back, its rounding digit being 0. Negating as unsigned keeps the most negative value from
// overflowing.
char* appendDate(char* out, qint64 unixMSecs) {
    const qint64 sinceReference = unixMSecs - ReferenceDateMSecs;
    const quint64 magnitude = sinceReference < 0 ? 0 - quint64(sinceReference) : quint64(sinceReference);
    if (sinceReference < 0)
        *out++ = '-';
    out = std::to_chars(out, out + MaxNumberLength, magnitude / 1000).ptr;
    const unsigned millis = unsigned(magnitude % 1000);
    *out++ = '.';
    *out++ = char('0' + millis / 100);
    *out++ = char('0' + millis / 10 % 10);
    *out++ = char('0' + millis % 10);
    std::memset(out, '0', 17);
    return out + 17;
}

// ASCII goes through appendAscii and U+FFFE and U+FFFF are dropped. A surrogate pair is joined,
// D83D DE00 into U+1F600, and a lone surrogate becomes U+FFFD.
char* appendEscapedText(char* out, const QChar* text, qsizetype length) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text);
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            out = appendAscii(out, unit);
        } else if (unit >= 0xFFFE) {
            continue; // not a character XML allows
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            out = appendEncoded(out, unit);
        } else if (unit < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out = appendEncoded(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out = appendEncoded(out, 0xFFFD); // a lone surrogate has no UTF-8 form
        }
    }
    return out;
}

} // namespace StoreValueText
