#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// A game's day is decided in one place. Any other conversion between instants and days (the machine's
// local day, a midnight built by hand, a day's start in the machine's zone) would let a store read
// differently in another time zone, or fail where the clocks skip midnight.

namespace {

const QString conversionsFile = QStringLiteral("src/Support/GameDate.cpp");

struct Bypass {
    const char* what;
    const char* pattern;
};

const Bypass bypasses[] = {
    {"the machine's local time", R"(toLocalTime\s*\(|Qt::LocalTime|toTimeZone\s*\()"},
    {"a day's start in the machine's zone", R"(startOfDay\s*\(\s*\)|endOfDay\s*\()"},
    {"a date and time of day built by hand", R"(QDateTime\s*[({][^;]*QTime\s*\()"},
    {"a picker's date and time", R"(setDateTime\s*\(|(->|\.)dateTime\s*\(\s*\))"},
};

// Every line of src/ that matches, as "file:line: text".
QStringList linesMatching(const QRegularExpression& pattern) {
    const QString root = QStringLiteral(QV_SOURCE_DIR);
    QStringList found;
    QDirIterator files(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(root.size() + 1);
        if (relative == conversionsFile)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (pattern.match(lines[i]).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(relative).arg(i + 1).arg(lines[i].trimmed());
    }
    return found;
}

TEST(GameDayConversions, NoCodeBypassesTheTwoConversions) {
    ASSERT_TRUE(QFile::exists(QStringLiteral(QV_SOURCE_DIR "/") + conversionsFile));
    for (const Bypass& bypass : bypasses) {
        SCOPED_TRACE(bypass.what);
        const QRegularExpression pattern(QString::fromLatin1(bypass.pattern));
        ASSERT_TRUE(pattern.isValid());
        EXPECT_EQ(linesMatching(pattern), QStringList());
    }
}

TEST(GameDayConversions, ThePatternsCatchWhatTheyName) {
    const std::pair<const char*, const char*> caught[] = {
        {"const QDate day = date.toLocalTime().date();", bypasses[0].pattern},
        {"return picker->date().startOfDay();", bypasses[1].pattern},
        {"range.start = QDateTime(picker->date(), QTime(0, 0));", bypasses[2].pattern},
        {"selectedDate = gameDate->dateTime();", bypasses[3].pattern},
    };
    for (const auto& [line, pattern] : caught)
        EXPECT_TRUE(
            QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromLatin1(line)).hasMatch())
            << line;
    EXPECT_FALSE(QRegularExpression(QString::fromLatin1(bypasses[1].pattern))
                     .match(QStringLiteral("return day.startOfDay(zone);"))
                     .hasMatch());
}

} // namespace
