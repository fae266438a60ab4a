#include "GameDate.h"

#include "QStringPrinter.h"
#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>

#include <ctime>

#include <unicode/locid.h>

namespace {

void setIcuLocale(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale, status);
    ASSERT_TRUE(U_SUCCESS(status));
}

// Game dates depend on the user's locale; every test pins it and puts the old one back.
class GameDate : public testing::Test {
protected:
    void SetUp() override { setIcuLocale(icu::Locale("en", "US")); }
    void TearDown() override {
        followMachineGameDateZone();
        setIcuLocale(saved);
    }

    icu::Locale saved = icu::Locale::getDefault();
};

QDateTime localAt(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST_F(GameDate, FormatsMediumUsDate) {
    EXPECT_EQ(formatGameDate(localAt(1900, 1, 1, 0, 0)), "Jan 1, 1900");
    EXPECT_EQ(formatGameDate(localAt(2019, 3, 28, 13, 5)), "Mar 28, 2019");
}

TEST_F(GameDate, InvalidDateGivesEmptyText) {
    EXPECT_EQ(formatGameDate(QDateTime()), "");
}

TEST_F(GameDate, OtherLocaleHasItsOwnText) {
    const QDateTime date = localAt(2019, 3, 28, 15, 0);
    const QString english = formatGameDate(date);
    setIcuLocale(icu::Locale("de", "DE"));
    EXPECT_NE(formatGameDate(date), english);
}

// The date pickers show a date as the game lists do, whatever the user's locale: the picker renders its
// display format with the locale's own month names, as QDateTimeEdit does. (Where Qt's locale data and
// ICU's abbreviate a month differently, as for Dutch, only the month's abbreviation can differ.)
struct PickerLocale {
    const char* language;
    const char* country;
};

void PrintTo(const PickerLocale& locale, std::ostream* out) {
    *out << locale.language << '_' << locale.country;
}

class GameDatePicker : public GameDate, public testing::WithParamInterface<PickerLocale> {};

TEST_P(GameDatePicker, ShowsTheGameDateText) {
    const PickerLocale& param = GetParam();
    setIcuLocale(icu::Locale(param.language, param.country));
    const QLocale locale(
        QStringLiteral("%1_%2").arg(QLatin1String(param.language), QLatin1String(param.country)));
    const QString format = gameDatePickerFormat();
    for (const QDate& day : {QDate(1900, 1, 1), QDate(1927, 9, 30), QDate(2019, 3, 28), QDate(2020, 12, 9)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString() + " as " + format.toStdString());
        EXPECT_EQ(locale.toString(day, format), formatGameDate(day.startOfDay()));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, GameDatePicker,
                         testing::Values(PickerLocale{"en", "US"}, PickerLocale{"en", "GB"},
                                         PickerLocale{"de", "DE"}, PickerLocale{"fr", "FR"},
                                         PickerLocale{"es", "ES"}, PickerLocale{"pt", "BR"},
                                         PickerLocale{"it", "IT"}, PickerLocale{"ja", "JP"},
                                         PickerLocale{"zh", "CN"}, PickerLocale{"ko", "KR"},
                                         PickerLocale{"sv", "SE"}));

struct ZoneDay {
    const char* zone;
    QDate day;
};

void PrintTo(const ZoneDay& zoneDay, std::ostream* out) {
    *out << zoneDay.zone << ' ' << zoneDay.day.toString(Qt::ISODate).toStdString();
}

class GameDateInZone : public GameDate, public testing::WithParamInterface<ZoneDay> {};

TEST_P(GameDateInZone, TimeOfDayNeverChangesTheText) {
    ScopedTimeZone zone(GetParam().zone);
    const QDate day = GetParam().day;
    // From the day's first moment: on some days 00:05 never happened on the local clock.
    const QString early = formatGameDate(day.startOfDay().addSecs(5 * 60));
    const QString late = formatGameDate(QDateTime(day, QTime(23, 55)));
    EXPECT_EQ(early, late);
    EXPECT_NE(early, formatGameDate(day.addDays(1).startOfDay()));
    EXPECT_NE(late, formatGameDate(QDateTime(day.addDays(-1), QTime(23, 55))));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, GameDateInZone,
    testing::Values(ZoneDay{"UTC", QDate(2019, 3, 28)},
                    // Far behind and far ahead of UTC, where the UTC day differs for much of the local day.
                    ZoneDay{"Pacific/Pago_Pago", QDate(2019, 3, 28)},
                    ZoneDay{"Pacific/Kiritimati", QDate(2019, 3, 28)},
                    // Days on which the clocks change.
                    ZoneDay{"America/New_York", QDate(2019, 3, 10)},
                    ZoneDay{"America/New_York", QDate(2019, 11, 3)},
                    // Midnight did not exist on this day: the clocks jumped from 00:00 to 01:00.
                    ZoneDay{"America/Sao_Paulo", QDate(2018, 11, 4)}));

// ---- the store's zone ----

// Each test sets the game-date zone of the process; the fixture leaves it following the machine again.
class StoreZone : public GameDate {
protected:
    static QTimeZone zone(const char* id) { return QTimeZone(QByteArray(id)); }
};

// Days on which the clocks skip midnight (Santiago, Beirut), change late in the day, or where the zone is
// far from UTC: each day's instant reads back as that day, and the instants bound it exactly.
TEST_P(GameDateInZone, TheStoresZoneDecidesTheDayWhateverTheMachinesZone) {
    const QDate day = GetParam().day;
    // The machine is far from the store's zone, so any local conversion would shift the day.
    ScopedTimeZone machine(QByteArray(GetParam().zone) == "Pacific/Kiritimati" ? "Pacific/Pago_Pago"
                                                                               : "Pacific/Kiritimati");
    setGameDateZone(QTimeZone(QByteArray(GetParam().zone)));
    const QDateTime start = storedInstantOfDay(day);
    const QDateTime next = storedInstantOfDay(day.addDays(1));
    ASSERT_TRUE(start.isValid());
    ASSERT_TRUE(next.isValid());
    EXPECT_EQ(gameDay(start), day);
    EXPECT_EQ(gameDay(start.addMSecs(-1)), day.addDays(-1));
    EXPECT_EQ(gameDay(next.addMSecs(-1)), day);
    EXPECT_EQ(gameDay(next), day.addDays(1));
    EXPECT_EQ(formatGameDate(next.addSecs(-60)), formatGameDate(start));
}

INSTANTIATE_TEST_SUITE_P(SkippedMidnights, GameDateInZone,
                         testing::Values(ZoneDay{"America/Santiago", QDate(2019, 9, 8)},
                                         ZoneDay{"Asia/Beirut", QDate(2019, 3, 31)},
                                         ZoneDay{"Pacific/Auckland", QDate(2019, 3, 12)},
                                         ZoneDay{"America/Los_Angeles", QDate(2019, 11, 3)}));

TEST_F(StoreZone, SkippedMidnightStartsTheDayAtItsFirstMoment) {
    setGameDateZone(zone("America/Santiago"));
    // 00:00 never happened on 8 September 2019 in Santiago: the clocks went on to 01:00.
    EXPECT_FALSE(QDateTime(QDate(2019, 9, 8), QTime(0, 0), zone("America/Santiago")).isValid());
    EXPECT_EQ(storedInstantOfDay(QDate(2019, 9, 8)),
              QDateTime(QDate(2019, 9, 8), QTime(1, 0), zone("America/Santiago")));
    setGameDateZone(zone("Asia/Beirut"));
    EXPECT_EQ(storedInstantOfDay(QDate(2019, 3, 31)),
              QDateTime(QDate(2019, 3, 31), QTime(1, 0), zone("Asia/Beirut")));
}

TEST_F(StoreZone, InstantsWithATimeOfDayReadAsTheirDayInTheStoresZone) {
    const QTimeZone newYork = zone("America/New_York");
    for (const char* machine : {"UTC", "America/Los_Angeles", "Asia/Tokyo", "Pacific/Auckland"}) {
        SCOPED_TRACE(machine);
        ScopedTimeZone local(machine);
        setGameDateZone(newYork);
        for (const QTime& time : {QTime(0, 0), QTime(15, 0), QTime(23, 59)}) {
            const QDateTime stored = QDateTime(QDate(2019, 6, 12), time, newYork).toUTC();
            EXPECT_EQ(gameDay(stored), QDate(2019, 6, 12));
            EXPECT_EQ(formatGameDate(stored), "Jun 12, 2019");
        }
        EXPECT_EQ(storedInstantOfDay(QDate(2019, 6, 12)),
                  QDateTime(QDate(2019, 6, 12), QTime(0, 0), newYork));
    }
}

TEST_F(StoreZone, UnsetItFollowsTheMachineAndAnInvalidZoneChangesNothing) {
    ScopedTimeZone local("Asia/Tokyo");
    // Qt must see the machine's zone change without a restart, or nothing here would test a zone.
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), "Asia/Tokyo");
    EXPECT_EQ(gameDateZone().id(), "Asia/Tokyo");
    const QDateTime lateUtc(QDate(2019, 6, 12), QTime(20, 0), Qt::UTC);
    EXPECT_EQ(gameDay(lateUtc), QDate(2019, 6, 13));
    setGameDateZone(zone("UTC"));
    setGameDateZone(QTimeZone());
    EXPECT_EQ(gameDateZone().id(), "UTC");
    EXPECT_EQ(gameDay(lateUtc), QDate(2019, 6, 12));
    followMachineGameDateZone();
    EXPECT_EQ(gameDay(lateUtc), QDate(2019, 6, 13));
}

TEST_F(StoreZone, NoDateGivesNoDay) {
    setGameDateZone(zone("Europe/Paris"));
    EXPECT_FALSE(gameDay(QDateTime()).isValid());
    EXPECT_FALSE(storedInstantOfDay(QDate()).isValid());
    EXPECT_EQ(formatGameDate(QDateTime()), "");
}

} // namespace
