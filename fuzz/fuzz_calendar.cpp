// A calendar file from any bytes: what the import makes of it must survive the export and come back
// the same, since a profile filled from a calendar may be exported in turn.
#include "calendar/calendarexport.h"
#include "calendar/calendarimport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const CalendarImport::Result result = CalendarImport::read(bytes);
    if (!result.refusals.isEmpty() || result.records.isEmpty())
        return 0;
    const QByteArray exported =
        CalendarExport::write(result.records, QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
    const CalendarImport::Result again = CalendarImport::read(exported);
    if (!again.refusals.isEmpty() || again.records != result.records)
        __builtin_trap();
    return 0;
}
