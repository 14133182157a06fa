#include "calendar/calendarimport.h"
#include "calendar/entrypatch.h"
#include "calendar/icalcomponentptr.h"

#include <QFile>
#include <QMap>
#include <QTest>

#include <libical/ical.h>

namespace {

const QDateTime Now(QDate(2026, 12, 14), QTime(9, 0));

QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(ILVANE_TEST_DATA "/calendar/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray textOf(icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    const QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

// One event of a calendar file as a CalDAV server keeps it: the calendar's own lines, its time zones, and
// that one event.
QByteArray resourceOf(const QByteArray& file, const QByteArray& uid) {
    IcalComponentPtr root(icalparser_parse_string(file.constData()));
    IcalComponentPtr resource(icalcomponent_new_vcalendar());
    for (icalproperty* property = icalcomponent_get_first_property(root.get(), ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(root.get(), ICAL_ANY_PROPERTY))
        icalcomponent_add_property(resource.get(), icalproperty_new_clone(property));
    for (icalcomponent* zone = icalcomponent_get_first_component(root.get(), ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(root.get(), ICAL_VTIMEZONE_COMPONENT))
        icalcomponent_add_component(resource.get(), icalcomponent_new_clone(zone));
    for (icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT))
        if (uid == icalcomponent_get_uid(event))
            icalcomponent_add_component(resource.get(), icalcomponent_new_clone(event));
    return textOf(resource.get());
}

// The lines of the event's properties (and of its alarms'), by name, as libical writes them.
QMap<QString, QStringList> propertiesOf(const QByteArray& text) {
    QMap<QString, QStringList> lines;
    IcalComponentPtr root(icalparser_parse_string(text.constData()));
    icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
    auto take = [&lines](icalcomponent* component, const QString& prefix) {
        for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY);
             property; property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
            const QString line = QString::fromUtf8(icalproperty_as_ical_string(property)).trimmed();
            lines[prefix + line.section(QRegularExpression(QStringLiteral("[;:]")), 0, 0)].append(line);
        }
    };
    take(event, {});
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT))
        take(alarm, QStringLiteral("VALARM/"));
    if (icalcomponent* zone = icalcomponent_get_first_component(root.get(), ICAL_VTIMEZONE_COMPONENT))
        lines[QStringLiteral("VTIMEZONE")] = QStringList{QString::fromUtf8(textOf(zone))};
    return lines;
}

AlertRecord alertOf(const QByteArray& text) {
    const Refusable<CalendarImport::Entry> entry = CalendarImport::resourceEntry(text);
    if (!entry || !entry->standard)
        return {};
    return *entry->standard;
}

// The names of the properties whose lines differ between two versions of the event.
QStringList changedBetween(const QByteArray& before, const QByteArray& after) {
    const QMap<QString, QStringList> a = propertiesOf(before);
    const QMap<QString, QStringList> b = propertiesOf(after);
    QStringList names = a.keys() + b.keys();
    names.removeDuplicates();
    QStringList changed;
    for (const QString& name : names)
        if (a.value(name) != b.value(name))
            changed << name;
    changed.sort();
    return changed;
}

// A time an hour later, or a day later for an alert at the program's start.
AlertRecord later(const AlertRecord& record) {
    AlertRecord moved = record;
    const QString time = record.TimeField.trimmed();
    if (time == QLatin1String("Start")) {
        const QDate date =
            QDate::fromString(record.DateField.trimmed(), QStringLiteral("dd/MM/yy")).addYears(100);
        moved.setDate(date.addDays(1).toString(QStringLiteral("dd/MM/yy")));
        return moved;
    }
    moved.setTime(
        QTime::fromString(time, QStringLiteral("HH:mm")).addSecs(3600).toString(QStringLiteral("HH:mm")));
    return moved;
}

} // namespace

// An event another program wrote, changed in place for an alert corrected here: its message, then its
// time, with the shapes khal, Thunderbird, Google and Apple write; property by property, only what the
// alert changed changes.
class TestEntryPatch : public QObject {
    Q_OBJECT

private slots:
    void onlyWhatChangedHereChanges_data() {
        QTest::addColumn<QByteArray>("resource");
        QTest::addColumn<QStringList>("moved"); // what a new time moves
        const QStringList startAndEnd{"DTEND", "DTSTART"};
        // clang-format off
        QTest::newRow("khal, every Monday, a short zone") << resourceOf(fixture("khal-short-zone.ics"), "7BXR2NSGKQ4OLSZUA4PJ4C1VG3X5WB0RDUIE") << startAndEnd;
        QTest::newRow("Thunderbird, an alarm 15 minutes before") << resourceOf(fixture("thunderbird-event.ics"), "3c5e1f0a-7d2b-4a51-9f0e-2b6c1d8e4a77") << startAndEnd;
        QTest::newRow("Google, an alarm and its own description") << resourceOf(fixture("google-export.ics"), "0a1b2c3d4e5f6g7h8i9j@google.com") << startAndEnd;
        QTest::newRow("Google, an invitation in UTC") << resourceOf(fixture("google-export.ics"), "9z8y7x6w5v4u@google.com") << startAndEnd;
        QTest::newRow("Apple, a sound and an alarm that does nothing") << resourceOf(fixture("apple-export.ics"), "5F1D2C3B-4A59-4E68-B7C6-D5E4F3A2B1C0") << startAndEnd;
        QTest::newRow("Apple, a birthday all day") << resourceOf(fixture("apple-export.ics"), "6A7B8C9D-0E1F-4A2B-8C3D-4E5F6A7B8C9D") << startAndEnd;
        QTest::newRow("all day, an alarm the day before") << QByteArray(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//FR\r\nBEGIN:VEVENT\r\nUID:anniv@phone\r\n"
            "DTSTAMP:20261201T080000Z\r\nDTSTART;VALUE=DATE:20270314\r\nDTEND;VALUE=DATE:20270315\r\n"
            "SUMMARY:Anniversaire de Paul\r\nCATEGORIES:Famille\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
            "DESCRIPTION:Anniversaire de Paul\r\nTRIGGER:-PT15H\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
            << QStringList{"VALARM/TRIGGER"};
        // clang-format on
    }
    void onlyWhatChangedHereChanges() {
        QFETCH(QByteArray, resource);
        QFETCH(QStringList, moved);
        QVERIFY(!resource.isEmpty());
        const AlertRecord original = alertOf(resource);
        QVERIFY2(!original.MessageField.trimmed().isEmpty(), resource.constData());

        // The message: the summary changes (and an alarm that said it), nothing else but the stamps.
        AlertRecord renamed = original;
        renamed.setMessage(QStringLiteral("Texte corrigé"));
        const Refusable<QByteArray> first = EntryPatch::apply(resource, original, renamed, 42, Now);
        QVERIFY2(first, qPrintable(first.refused() ? first.reason() : QString()));
        QCOMPARE(alertOf(*first), renamed);
        QStringList changed = changedBetween(resource, *first);
        changed.removeAll(QStringLiteral("VALARM/DESCRIPTION"));
        for (const char* stamp : {"DTSTAMP", "LAST-MODIFIED", "X-ILVANE-ORDER"})
            changed.removeAll(QLatin1String(stamp));
        QCOMPARE(changed, QStringList{"SUMMARY"});

        // The time: the start, the end and what must move with them, together; the rest as it was.
        const AlertRecord atItsNewTime = later(renamed);
        const Refusable<QByteArray> second = EntryPatch::apply(*first, renamed, atItsNewTime, 42, Now);
        QVERIFY2(second, qPrintable(second.refused() ? second.reason() : QString()));
        QCOMPARE(alertOf(*second), atItsNewTime);
        changed = changedBetween(*first, *second);
        for (const char* stamp : {"DTSTAMP", "LAST-MODIFIED", "SEQUENCE"})
            changed.removeAll(QLatin1String(stamp));
        moved.sort();
        QCOMPARE(changed, moved);
    }

    // The dentist at 14:00 with an alarm 15 minutes before: the message corrected here leaves the start at
    // 14:00, its end and its alarm as they were.
    void theDentistStaysAtTwo() {
        const QByteArray resource =
            resourceOf(fixture("thunderbird-event.ics"), "3c5e1f0a-7d2b-4a51-9f0e-2b6c1d8e4a77");
        const AlertRecord original = alertOf(resource);
        QCOMPARE(original.TimeField, QStringLiteral("13:45"));
        AlertRecord renamed = original;
        renamed.setMessage(QStringLiteral("Dentiste, cabinet du haut"));
        const Refusable<QByteArray> patched =
            EntryPatch::apply(resource, original, renamed, std::nullopt, Now);
        QVERIFY(patched);
        QVERIFY(patched->contains("DTSTART;TZID=Europe/Paris:20261215T140000"));
        QVERIFY(patched->contains("DTEND;TZID=Europe/Paris:20261215T150000"));
        QVERIFY(patched->contains("TRIGGER;VALUE=DURATION:-PT15M") || patched->contains("TRIGGER:-PT15M"));
    }

    // A new repetition is one Ilvane can say: every week on another day, every day, or none.
    void theRepetitionChangesAsIlvaneSaysIt_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("another weekday") << "mercredis"
                                         << "18:30";
        QTest::newRow("every day") << "jours"
                                   << "18:30";
        QTest::newRow("once") << "16/12/26"
                              << "18:30";
    }
    void theRepetitionChangesAsIlvaneSaysIt() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        const QByteArray resource =
            resourceOf(fixture("khal-short-zone.ics"), "7BXR2NSGKQ4OLSZUA4PJ4C1VG3X5WB0RDUIE");
        const AlertRecord original = alertOf(resource);
        QCOMPARE(original.DateField.trimmed(), QStringLiteral("lundis"));
        AlertRecord moved = original;
        moved.setDate(date);
        moved.setTime(time);
        const Refusable<QByteArray> patched = EntryPatch::apply(resource, original, moved, std::nullopt, Now);
        QVERIFY2(patched, qPrintable(patched.refused() ? patched.reason() : QString()));
        QCOMPARE(alertOf(*patched), moved);
        QVERIFY(patched->contains("TZID=Europe/Paris"));
    }

    // What an event cannot say without becoming another kind of event is refused: its writer then writes
    // the entry in its own form.
    void aTimedEventAtTheProgramsStartIsRefused() {
        const QByteArray resource =
            resourceOf(fixture("thunderbird-event.ics"), "3c5e1f0a-7d2b-4a51-9f0e-2b6c1d8e4a77");
        const AlertRecord original = alertOf(resource);
        AlertRecord atStart = original;
        atStart.setTime(QStringLiteral("Start"));
        QVERIFY(EntryPatch::apply(resource, original, atStart, std::nullopt, Now).refused());
    }
};

QTEST_GUILESS_MAIN(TestEntryPatch)
#include "tst_entrypatch.moc"
