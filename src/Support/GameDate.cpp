#include "GameDate.h"

#include <QDate>
#include <QMutex>
#include <QMutexLocker>

#include <memory>
#include <string>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

constexpr double millisecondsPerDay = 86400000.0;

// The zone game dates are read and written in; unset, the machine's own (Qt's local time, which follows
// a change of the machine's zone). Pages read it on the main thread and engines on workers.
QMutex zoneMutex;
std::optional<QTimeZone> setZone;

std::optional<QTimeZone> currentZone() {
    const QMutexLocker locker(&zoneMutex);
    return setZone;
}

// The formatter works on calendar days only, in UTC: the day is the game's day, so ICU's own (cached)
// idea of the local zone never decides which day a date falls on.
std::unique_ptr<icu::DateFormat> makeMediumDateFormat(const icu::Locale& locale) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    if (!format)
        return nullptr;
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    format->setLenient(false);
    return format;
}

// Building an ICU formatter is costly and game lists format thousands of dates, so each thread
// keeps one for the current default locale (formatters must not be shared between threads).
struct ThreadFormat {
    std::string localeName;
    std::unique_ptr<icu::DateFormat> format;
};

// Whether this thread's formatter is there to be used. exit() destroys the main thread's thread_local
// objects before it runs the exit handlers, and a date formatted after that must not reach the destroyed
// one: the state itself has no destructor, so it stays readable to the thread's very end.
enum class CacheState : unsigned char { NotMade, Kept, Destroyed };
thread_local CacheState cacheState = CacheState::NotMade;

struct ThreadFormatHolder {
    ThreadFormat kept;
    ThreadFormatHolder() { cacheState = CacheState::Kept; }
    ~ThreadFormatHolder() { cacheState = CacheState::Destroyed; }
    ThreadFormatHolder(const ThreadFormatHolder&) = delete;
    ThreadFormatHolder& operator=(const ThreadFormatHolder&) = delete;
};

// The formatter for the current default locale: this thread's own, or, once its own was destroyed at
// the thread's end, one made in `spare` for the caller alone.
icu::DateFormat* mediumDateFormat(std::unique_ptr<icu::DateFormat>& spare) {
    const icu::Locale locale = icu::Locale::getDefault();
    if (cacheState == CacheState::Destroyed) {
        spare = makeMediumDateFormat(locale);
        return spare.get();
    }
    thread_local ThreadFormatHolder holder;
    ThreadFormat& cache = holder.kept;
    if (!cache.format || cache.localeName != locale.getName()) {
        cache.format = makeMediumDateFormat(locale);
        cache.localeName = locale.getName();
    }
    return cache.format.get();
}

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

const QDate epochDay(1970, 1, 1);

UDate utcMidnight(const QDate& day) {
    return static_cast<double>(epochDay.daysTo(day)) * millisecondsPerDay;
}

// One run of a pattern letter of the medium date in the picker's notation; empty for what a date
// picker cannot show (an era, a time zone).
QString pickerField(QChar letter, qsizetype run) {
    switch (letter.unicode()) {
    case u'y':
    case u'u':
    case u'Y':
        return run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case u'M':
    case u'L':
        return QString(qMin<qsizetype>(run, 4), QLatin1Char('M'));
    case u'd':
        return run == 1 ? QStringLiteral("d") : QStringLiteral("dd");
    case u'E':
    case u'c':
    case u'e':
        return run <= 3 ? QStringLiteral("ddd") : QStringLiteral("dddd");
    default:
        return QString();
    }
}

bool isPatternLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The medium date pattern ("MMM d, y") rewritten in the picker's notation ("MMM d, yyyy"). Quoted
// text stays quoted, with the same doubling of a quote that both notations use.
QString pickerFormatFromPattern(const QString& pattern) {
    QString format;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            qsizetype end = i + 1;
            while (end < pattern.size()) {
                if (pattern[end] == QLatin1Char('\'')) {
                    if (end + 1 < pattern.size() && pattern[end + 1] == QLatin1Char('\'')) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            format += pattern.mid(i, end + 1 - i);
            i = end + 1;
        } else if (isPatternLetter(c)) {
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern[i + run] == c)
                ++run;
            format += pickerField(c, run);
            i += run;
        } else {
            format += c;
            ++i;
        }
    }
    return format.trimmed();
}

const QString fallbackPickerFormat = QStringLiteral("MMM d, yyyy");

} // namespace

QDate gameDay(const QDateTime& stored) {
    if (!stored.isValid())
        return QDate();
    const std::optional<QTimeZone> zone = currentZone();
    return zone ? stored.toTimeZone(*zone).date() : stored.toLocalTime().date();
}

QDateTime storedInstantOfDay(QDate day) {
    if (!day.isValid())
        return QDateTime();
    // Not QTime(0, 0): where the clocks skip midnight, the day starts at the first time that exists.
    const std::optional<QTimeZone> zone = currentZone();
    return zone ? day.startOfDay(*zone) : day.startOfDay();
}

void setGameDateZone(const QTimeZone& zone) {
    if (!zone.isValid())
        return;
    const QMutexLocker locker(&zoneMutex);
    setZone = zone;
}

void followMachineGameDateZone() {
    const QMutexLocker locker(&zoneMutex);
    setZone.reset();
}

QTimeZone gameDateZone() {
    const std::optional<QTimeZone> zone = currentZone();
    return zone ? *zone : QTimeZone::systemTimeZone();
}

QString formatGameDate(const QDateTime& date) {
    std::unique_ptr<icu::DateFormat> spare;
    icu::DateFormat* format = mediumDateFormat(spare);
    if (!format || !date.isValid())
        return QString();
    icu::UnicodeString text;
    format->format(utcMidnight(gameDay(date)), text);
    return toQString(text);
}

QString gameDatePickerFormat() {
    std::unique_ptr<icu::DateFormat> spare;
    const icu::DateFormat* format = mediumDateFormat(spare);
    if (!format || format->getDynamicClassID() != icu::SimpleDateFormat::getStaticClassID())
        return fallbackPickerFormat;
    icu::UnicodeString pattern;
    static_cast<const icu::SimpleDateFormat*>(format)->toPattern(pattern);
    const QString converted = pickerFormatFromPattern(toQString(pattern));
    return converted.isEmpty() ? fallbackPickerFormat : converted;
}
