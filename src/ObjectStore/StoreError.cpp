/*
 * Formats a StoreError's user information for console lines and users, and builds errors in the
 * store's own domain.
 */
#include "StoreError.h"

#include <QStringList>

QString StoreError::userInfoText() const {
    QStringList pairs;
    // QVariantMap keeps its keys sorted, so the pairs come out in key order.
    for (auto it = userInfo.cbegin(); it != userInfo.cend(); ++it)
        pairs << it.key() + QStringLiteral(" = ") + it.value().toString();
    return QStringLiteral("{") + pairs.join(QStringLiteral("; ")) + QStringLiteral("}");
}

QString StoreError::filePath() const {
    return userInfo.value(QStringLiteral("path")).toString();
}

QString StoreError::reasonText() const {
    QStringList where;
    const auto addPlace = [&](const char* key, const QString& label) {
        const QVariant value = userInfo.value(QString::fromLatin1(key));
        if (value.isValid())
            where << label + value.toString();
    };
    addPlace("line", QStringLiteral("line "));
    addPlace("offset", QStringLiteral("offset "));
    addPlace("id", QStringLiteral("object "));
    addPlace("attribute", QStringLiteral("attribute "));
    const QString reason = userInfo.value(QStringLiteral("reason")).toString();
    if (where.isEmpty())
        return reason;
    const QString place = QStringLiteral("(") + where.join(QStringLiteral(", ")) + QStringLiteral(")");
    return reason.isEmpty() ? place : reason + QLatin1Char(' ') + place;
}

QString StoreError::descriptionWithReason() const {
    const QString reason = reasonText();
    // " Reason: " is added only when reasonText gives something.
    return reason.isEmpty() ? description : description + QStringLiteral(" Reason: ") + reason;
}

StoreError StoreError::make(qint64 code, const QString& description, const QVariantMap& userInfo) {
    return StoreError{QStringLiteral("ObjectStore"), code, description, userInfo};
}
