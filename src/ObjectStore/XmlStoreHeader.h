#pragma once

#include <QByteArray>
#include <QString>

// What a store file says about itself besides its rows.
struct XmlStoreHeader {
    // Row ids are "z1" up to "z" and this number, in reading and in writing alike: the largest
    // integer a double holds exactly, so other readers of the file take every id as written.
    static constexpr qint64 MaxObjectID = (qint64(1) << 53) - 1;

    QString uuid;            // upper case; kept from the file, made anew for a new store
    qint64 nextObjectID = 1; // the number the next new row's "z" id takes; MaxObjectID + 1 when none is left
    QByteArray metadata;     // the XML inside <metadata>, written back as it was read
};
