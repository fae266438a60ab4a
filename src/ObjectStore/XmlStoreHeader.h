#pragma once

#include <QByteArray>
#include <QString>

// What a store file says about itself besides its rows.
struct XmlStoreHeader {
    QString uuid;            // upper case; kept from the file, made anew for a new store
    qint64 nextObjectID = 1; // the number the next new row's "z" id takes
    QByteArray metadata;     // the XML inside <metadata>, written back as it was read
};
