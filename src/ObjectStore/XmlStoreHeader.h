#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What a store file says about itself besides its rows.
struct XmlStoreHeader {
    // Row ids are "z1" up to "z" and this number, in reading and in writing alike: the largest
    // integer a double holds exactly, so other readers of the file take every id as written.
    static constexpr qint64 MaxObjectID = (qint64(1) << 53) - 1;

    QString uuid;            // upper case; kept from the file, made anew for a new store
    qint64 nextObjectID = 1; // the number the next new row's "z" id takes; MaxObjectID + 1 when none is left
    QByteArray metadata;     // the XML inside <metadata>, written back as it was read
};

// The metadata key of the mark each save writes anew, by which the next save knows the file as the
// one it wrote.
inline constexpr char SaveMarkKey[] = "QuorvantellSaveMark";

// The mark in a store's metadata (the XML inside <metadata>); none in a file an earlier build wrote.
std::optional<QByteArray> saveMarkIn(const QByteArray& metadata);

// The mark a store file holds, read from the file open at fd through its head, as far as the reader
// takes a head: to the end of its metadata, or, where it has none, to its first object. failure: the
// system's error number where a read failed (the mark is then unknown).
struct SaveMarkRead {
    std::optional<QByteArray> mark;
    int failure = 0;
};
SaveMarkRead readSaveMark(int fd);

// The head of a store file open at fd, read as readSaveMark reads it: the identifier it holds (empty where
// none stands before its first object) and the XML inside its metadata (empty where it has none).
// failure: the system's error number where a read failed.
struct StoreHeadRead {
    QString uuid;
    QByteArray metadata;
    int failure = 0;
};
StoreHeadRead readStoreHead(int fd);
