/*
 * Checks that a failed store operation reports the system's reason and the place it failed. The
 * first test lets the save's file grow only so far with a scoped FileSizeLimit. It then checks the
 * error's code, path and reason, that the old file and pending rows survive, and that a retry
 * succeeds. A parameterized suite fixes the format of reasonText. Another suite breaks a store
 * file's tag and checks that the line reported matches the offset, in a small file and in a large
 * one.
 */
#include "StoreTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Files of this process may grow to `bytes` and no further while it lives: a write across the
// limit is cut short and the next one fails, as on a full disk.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ is needed because by default a write past RLIMIT_FSIZE raises that signal,
    // and the signal ends the process; ignored, the write fails with EFBIG. Only the soft limit
    // changes, so the hard limit saved in m_old can be put back.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_set = false;
};

class ErrorReasons : public StoreTest {};

} // namespace

// The first write that meets the limit is short and sets no error of its own; the save must still
// say what the system said, and which file, and keep the old file and the pending rows.
TEST_F(ErrorReasons, AWriteCutShortReportsTheSystemsReasonAndTheFile) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("first"), 1);
    ASSERT_TRUE(context->save());
    // The one-row file saved above is what must survive; the 4000 pending rows make the next
    // save's bytes run past the 64 KiB limit.
    const QByteArray before = fileBytes();
    for (int i = 0; i < 4000; ++i)
        insertItem(*context, QStringLiteral("item-%1").arg(i), i, QStringLiteral("a line of text %1").arg(i));

    StoreError error;
    {
        // Scoped so that the limit and handler are restored before the retry below.
        const FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.isSet());
        EXPECT_FALSE(context->save(&error));
    }
    EXPECT_EQ(error.code, StoreErrorCode::WriteFailed);
    EXPECT_EQ(error.filePath(), path());
    // EFBIG is the errno a write past RLIMIT_FSIZE gets, so the short write's cause must come from
    // that follow-up failure.
    EXPECT_EQ(error.reasonText(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(error.descriptionWithReason(), QStringLiteral("The store file could not be saved. Reason: ") +
                                                 QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(context->hasChanges());

    // With the limit gone, the same pending rows save: 1 saved row plus 4000 pending rows gives
    // 4001 rows.
    EXPECT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
    EXPECT_EQ(context->fetch(FetchRequest(QStringLiteral("Item"))).size(), 4001u);
}

struct PlaceCase {
    const char* name;
    QVariantMap userInfo;
    const char* reason;
};

class ReasonText : public testing::TestWithParam<PlaceCase> {};

TEST_P(ReasonText, SaysWhyAndWhere) {
    const StoreError error =
        StoreError::make(StoreErrorCode::NotAStore, QStringLiteral("Refused."), GetParam().userInfo);
    EXPECT_EQ(error.reasonText(), QString::fromUtf8(GetParam().reason));
}

// The place follows the reason in parentheses, line before offset and object before attribute.
// Only the place's parentheses remain without a reason, and no userInfo gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Places, ReasonText,
    testing::Values(PlaceCase{"none", {}, ""},
                    PlaceCase{"reasonOnly",
                              {{QStringLiteral("reason"), QStringLiteral("the file is empty")}},
                              "the file is empty"},
                    PlaceCase{"lineAndOffset",
                              {{QStringLiteral("reason"), QStringLiteral("Start-end tags mismatch")},
                               {QStringLiteral("offset"), 58},
                               {QStringLiteral("line"), 3}},
                              "Start-end tags mismatch (line 3, offset 58)"},
                    PlaceCase{"objectAndAttribute",
                              {{QStringLiteral("reason"), QStringLiteral("a value of another type")},
                               {QStringLiteral("id"), QStringLiteral("z7")},
                               {QStringLiteral("attribute"), QStringLiteral("count")}},
                              "a value of another type (object z7, attribute count)"},
                    PlaceCase{"placeWithoutReason", {{QStringLiteral("offset"), 4}}, "(offset 4)"}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// A refusal at a byte offset also tells the line, counted in the file, also when the file is read
// in parts.
struct LineCase {
    const char* name;
    int linesBefore;
    int fillerObjects;
};

class RefusalLine : public StoreTest, public testing::WithParamInterface<LineCase> {};

// The last object closes with a misspelt tag, which refuses the open; the blank lines and fillers
// before it move its line away from the start of the file.
TEST_P(RefusalLine, IsTheLineOfTheOffset) {
    QByteArray objects;
    for (int i = 0; i < GetParam().fillerObjects; ++i)
        objects += "    <object type=\"ITEM\" id=\"z" + QByteArray::number(i + 1) +
                   "\"><attribute name=\"id\" type=\"string\">filler</attribute></object>\n";
    objects += QByteArray(GetParam().linesBefore, '\n');
    objects +=
        "    <object type=\"ITEM\" id=\"z0\"><attribute name=\"id\" type=\"string\">x</attribute></objet>\n";
    const QByteArray bytes = storeFile(objects);
    writeFile(bytes);
    StoreError error;
    ASSERT_FALSE(ManagedObjectContext::open(m_model, path(), &error));
    const qint64 offset = error.userInfo.value(QStringLiteral("offset")).toLongLong();
    ASSERT_GT(offset, 0);
    EXPECT_EQ(error.userInfo.value(QStringLiteral("line")).toLongLong(), bytes.left(offset).count('\n') + 1);
    EXPECT_TRUE(error.reasonText().contains(QStringLiteral("(line "))) << error.reasonText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, RefusalLine,
                         testing::Values(LineCase{"small", 2, 0}, LineCase{"readInParts", 5, 30000}),
                         [](const testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });
