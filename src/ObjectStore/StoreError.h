#pragma once

#include <QString>
#include <QVariantMap>

// The codes the object store reports in its domain.
namespace StoreErrorCode {
constexpr qint64 ReadFailed = 1;      // the file exists but could not be read
constexpr qint64 NotAStore = 2;       // the file is not a store this model can open
constexpr qint64 WriteFailed = 3;     // the file could not be written
constexpr qint64 UnknownEntity = 4;   // a request named an entity the model lacks
constexpr qint64 InjectedFailure = 5; // a test asked for the failure
} // namespace StoreErrorCode

// An error reported as a value: the store never throws across its API. The store's own errors
// name the file under "path" and say why under "reason"; a refused file may add where, as
// "line", "offset", "id" (the object) and "attribute".
struct StoreError {
    QString domain;
    qint64 code = 0;
    QString description;
    QVariantMap userInfo;

    bool isSet() const { return code != 0 || !description.isEmpty(); }
    // The user information as one line of text, "{key = value; ...}", for console lines.
    QString userInfoText() const;
    // The file the error is about; empty when it names none.
    QString filePath() const;
    // Why, and where in the file when known: "mismatched end tag (line 12, offset 340)".
    QString reasonText() const;
    // The description followed by the reason: what a user is told went wrong.
    QString descriptionWithReason() const;

    // An error in the object store's own domain, "ObjectStore".
    static StoreError make(qint64 code, const QString& description, const QVariantMap& userInfo = {});
};
