#pragma once

#include "calendar/calendarimport.h"
#include "calendar/calendartransfer.h"
#include "platform/refusable.h"
#include "sync/syncstate.h"

#include <QByteArray>
#include <QUrl>

// What the calendar helper (the program that does the calendar work apart from the tray program) prints for
// each of its answers, and how the tray program reads it back: one JSON object on one line, holding the
// answer under its name, or a refusal with its French reason and cause. What cannot be read as an answer
// (the helper ended without one, crashed, or printed something else) is a refusal of its own.
namespace CalendarWorkProtocol {

QByteArray refusal(const Refusal& refusal);
QByteArray done();
QByteArray syncResult(const SyncResult& result);
QByteArray calendar(const QUrl& calendar);
QByteArray plan(const CalendarImport::Plan& plan);
QByteArray exportReport(const CalendarTransfer::ExportReport& report);

Done readDone(const QByteArray& output);
Refusable<SyncResult> readSyncResult(const QByteArray& output);
Refusable<QUrl> readCalendar(const QByteArray& output);
Refusable<CalendarImport::Plan> readPlan(const QByteArray& output);
Refusable<CalendarTransfer::ExportReport> readExportReport(const QByteArray& output);

} // namespace CalendarWorkProtocol
