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

// Replaces the five standard entity references and character references; false on any other
// reference (the store never expands declared entities).
bool decodeReferences(std::string_view raw, std::string* decoded);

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
// UTF-8 with markup characters, quotes and control characters escaped.
char* appendEscapedText(char* out, const QChar* text, qsizetype length);

} // namespace StoreValueText
