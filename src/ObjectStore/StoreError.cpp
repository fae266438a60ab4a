#include "StoreError.h"

#include <QStringList>

QString StoreError::userInfoText() const {
    QStringList pairs;
    for (auto it = userInfo.cbegin(); it != userInfo.cend(); ++it)
        pairs << it.key() + QStringLiteral(" = ") + it.value().toString();
    return QStringLiteral("{") + pairs.join(QStringLiteral("; ")) + QStringLiteral("}");
}

StoreError StoreError::make(qint64 code, const QString& description, const QVariantMap& userInfo) {
    return StoreError{QStringLiteral("ObjectStore"), code, description, userInfo};
}
