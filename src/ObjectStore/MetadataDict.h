#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Text values in the store's metadata: the property list inside <metadata>, held as the XML that is
// written back. Only the top-level dict is read or changed; everything else stays as it was.
namespace MetadataDict {

// The text of `key` in the dict; nullopt when the key is absent or holds something other than a string.
std::optional<QString> stringValue(const QByteArray& metadata, const QString& key);
// The metadata with `key` holding the string `value` (replacing what it held, or added at the dict's
// end); an empty metadata becomes a property list with a dict. Nullopt when the metadata holds no dict
// to put it in.
std::optional<QByteArray> withStringValue(const QByteArray& metadata, const QString& key,
                                          const QString& value);

// The metadata without `key` and its value; as it was where it has no such key. Nullopt when it holds no
// dict.
std::optional<QByteArray> withoutKey(const QByteArray& metadata, const QString& key);

} // namespace MetadataDict
