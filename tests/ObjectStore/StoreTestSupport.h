/*
 * Shared fixture for the object-store tests: a small model parsed from JSON, a builder that wraps
 * object elements in a full store file, and a test base that gives each test its own temporary
 * folder. Tests open a context on store.xml there, insert items, then save and reopen it. They can
 * also read the file's bytes or write bytes to plant other contents. Every open uses the one model
 * held in m_model, so a reopened store is read under the same entities it was saved with.
 */
#pragma once

#include "ManagedObjectContext.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Items of every attribute type, and parts that point at their item by id: small enough to
// read in a test, shaped like the program's own rows.
inline std::shared_ptr<const ManagedObjectModel> testModel() {
    // Static, so the text is built once per process, while each call parses it again into a
    // separate model.
    static const QByteArray json = R"({"entities":[
        {"name":"Item","attributes":[
            {"name":"id","type":"string"},
            {"name":"count","type":"integer64"},
            {"name":"ratio","type":"float"},
            {"name":"flag","type":"boolean"},
            {"name":"when","type":"date"},
            {"name":"text","type":"string","optional":true}]},
        {"name":"Part","attributes":[
            {"name":"id","type":"string"},
            {"name":"item_id","type":"string"},
            {"name":"rank","type":"integer64"}]}]})";
    QString error;
    std::optional<ManagedObjectModel> model = ManagedObjectModel::fromJson(json, &error);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only return from void functions;
    // a failure carries the parser's message.
    EXPECT_TRUE(model) << error.toStdString();
    return std::make_shared<const ManagedObjectModel>(*model);
}

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int msec = 0) {
    // Built in UTC so expected dates compare equal under any machine time zone; the parts left out
    // default to zero, giving midnight.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// A store file around the given object elements, with the header the store writes.
inline QByteArray storeFile(const QByteArray& objects,
                            const QByteArray& metadata = "<plist version=\"1.0\"><dict/></plist>") {
    // The objects go between the closing databaseInfo tag and the closing database tag, so callers
    // pass whole object elements, each ending in a newline.
    return "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
           "<!DOCTYPE database SYSTEM \"file:///System/Library/DTDs/CoreData.dtd\">\n\n"
           "<database>\n"
           "    <databaseInfo>\n"
           "        <version>134481920</version>\n"
           "        <UUID>0A1B2C3D-0000-4000-8000-00000000ABCD</UUID>\n"
           "        <nextObjectID>100</nextObjectID>\n"
           "        <metadata>" +
           metadata +
           "</metadata>\n"
           "    </databaseInfo>\n" +
           objects + "</database>\n";
}

// Another program's store file, of one item.
inline const QByteArray OthersStore = storeFile(R"(    <object type="ITEM" id="z7">
        <attribute name="id" type="string">other's</attribute>
        <attribute name="count" type="int64">9</attribute>
    </object>
)");

// A fresh folder per test with helpers to open, reopen and inspect its store file.
class StoreTest : public ::testing::Test {
protected:
    // Each helper uses this one file, fresh for every test because each fixture makes a new
    // temporary folder.
    QString path() const { return m_dir.filePath("store.xml"); }

    std::unique_ptr<ManagedObjectContext> open() {
        StoreError error;
        std::unique_ptr<ManagedObjectContext> context = ManagedObjectContext::open(m_model, path(), &error);
        // A failed open reports both the description and the user info text, yet still returns the
        // null context, so a caller that goes on must check it.
        EXPECT_TRUE(context) << error.description.toStdString() << " " << error.userInfoText().toStdString();
        return context;
    }

    std::unique_ptr<ManagedObjectContext> saveAndReopen(std::unique_ptr<ManagedObjectContext> context) {
        StoreError error;
        EXPECT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
        // The save comes first and the old context is destroyed before the reopen, so the new
        // context reads only what that save wrote.
        context.reset();
        return open();
    }

    QByteArray fileBytes() const {
        QFile file(path());
        // An absent or unreadable file gives empty bytes, as an empty file does.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QByteArray& bytes) const {
        QFile file(path());
        // An ASSERT failure here returns only from this helper; the calling test goes on unless it
        // checks HasFatalFailure.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static ManagedObjectPtr insertItem(ManagedObjectContext& context, const QString& id,
                                       const QVariant& count = {}, const QVariant& text = {}) {
        ManagedObjectPtr item = context.insertNewObject(QStringLiteral("Item"));
        item->setValue(QStringLiteral("id"), id);
        // An empty QVariant is still passed to setValue, so insertItem(context, id) sets count and
        // text explicitly rather than skipping them.
        item->setValue(QStringLiteral("count"), count);
        item->setValue(QStringLiteral("text"), text);
        return item;
    }

    // The ids of the items a fresh read of the file finds.
    std::vector<QString> itemsIn(const QString& file) {
        StoreError error;
        std::unique_ptr<ManagedObjectContext> reader = ManagedObjectContext::open(m_model, file, &error);
        if (reader == nullptr) {
            // A failure is added rather than asserted, so the test goes on and the empty list
            // fails any comparison with expected ids.
            ADD_FAILURE() << file.toStdString() << ": " << error.userInfoText().toStdString();
            return {};
        }
        // Sorting by id compares strings, so "item 10" comes before "item 2".
        return idsOf(reader->fetch(FetchRequest(QStringLiteral("Item")).sortedBy(QStringLiteral("id"))));
    }

    static QByteArray bytesOf(const QString& file) {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }

    static std::vector<QString> idsOf(const std::vector<ManagedObjectPtr>& objects) {
        std::vector<QString> ids;
        for (const ManagedObjectPtr& object : objects)
            ids.push_back(object->stringValue(QStringLiteral("id")));
        return ids;
    }

    std::shared_ptr<const ManagedObjectModel> m_model = testModel();

private:
    // Private, so tests reach the folder only through path(); QTemporaryDir removes it when the
    // fixture is destroyed.
    QTemporaryDir m_dir;
};

// Readable failure messages for QString comparisons.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QDateTime& date, std::ostream* out) {
    *out << date.toString(Qt::ISODateWithMs).toStdString();
}
// An invalid variant prints as absent, telling a missing value apart from an empty string.
inline void PrintTo(const QVariant& value, std::ostream* out) {
    *out << (value.isValid() ? value.metaType().name() + std::string(" ") + value.toString().toStdString()
                             : std::string("absent"));
}
