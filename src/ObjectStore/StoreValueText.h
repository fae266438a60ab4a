#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <string>
#include <string_view>

// The text forms of values in the store file, read and written without building QStrings for
// numbers. Writers append to a caller-sized buffer and return the new end.
namespace StoreValueText {

// Milliseconds from the Unix epoch to the store's reference date, 2001-01-01 00:00:00 UTC.
constexpr qint64 ReferenceDateMSecs = 978307200000LL;

std::optional<qint64> parseInteger(std::string_view text);
std::optional<bool> parseBoolean(std::string_view text);
// A "float" is read as a float; a "double" is read as a double and then narrowed.
std::optional<float> parseFloat(std::string_view text, bool asDouble);
// Seconds since the reference date to milliseconds since the Unix epoch, rounded.
std::optional<qint64> parseDate(std::string_view text);

// Whether XML 1.0 allows the character in a document: tab, line feed, carriage return and
// everything from U+0020 but the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(char32_t code);

// The offset of the first byte that is not UTF-8 text XML allows (a bad, overlong or cut
// sequence, an encoded surrogate, a character isXmlCharacter refuses); npos when there is none.
size_t findNonXmlText(std::string_view bytes);

// The text as the store holds it: characters XML does not allow are dropped and a lone
// surrogate becomes U+FFFD, so that what is set is what a save and a reopen give back.
QString storableText(const QString& text);

// What a character reference to a character XML does not allow does while decoding.
enum class NonXmlReference {
    Drop,  // values: earlier writers put control characters in as references
    Refuse // text kept as it was read, which must never carry one into a file
};

// Replaces the five standard entity references and character references; false on any other
// reference (the store never expands declared entities).
bool decodeReferences(std::string_view raw, std::string* decoded,
                      NonXmlReference nonXml = NonXmlReference::Drop);

// Upper bounds of the bytes the writers below produce.
constexpr size_t MaxNumberLength = 64;
inline size_t maxEscapedLength(qsizetype utf16Length) {
    return size_t(utf16Length) * 6;
}

char* appendInteger(char* out, qint64 value);
// The shortest text that reads back as the same float.
char* appendFloat(char* out, float value);
// Seconds since the reference date with twenty decimals, exact to the millisecond.
char* appendDate(char* out, qint64 unixMSecs);
// UTF-8 with markup characters, quotes and carriage returns escaped; characters XML does not
// allow are left out, a lone surrogate is written as U+FFFD.
char* appendEscapedText(char* out, const QChar* text, qsizetype length);

} // namespace StoreValueText
