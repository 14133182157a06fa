// A calendar file from any bytes. Whatever the import plans must be records the editor could have written,
// must survive the export and come back the same, since a profile filled from a calendar may be exported
// in turn. And whatever the depth check lets through, libical's tree is no deeper than it says.
#include "calendar/calendarexport.h"
#include "calendar/calendarimport.h"
#include "calendar/calendarprescan.h"
#include "calendar/editorrecord.h"
#include "calendar/icalcomponentptr.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The deepest nesting of a tree, walked without recursion.
int treeDepth(icalcomponent* root) {
    int deepest = 0;
    std::vector<std::pair<icalcomponent*, int>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [component, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (icalcomponent* inner = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); inner;
             inner = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
            pending.push_back({inner, depth + 1});
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (CalendarPrescan::check(bytes)) {
        IcalComponentPtr root(icalparser_parse_string(bytes.constData()));
        // Several calendars side by side go under one more root of the parser's own.
        if (root && treeDepth(root.get()) > CalendarPrescan::MaxDepth + 1)
            __builtin_trap();
    }

    const Refusable<CalendarImport::Plan> plan = CalendarImport::plan(bytes);
    if (plan.refused())
        return 0;
    const QList<AlertRecord> records = plan->records();
    for (const AlertRecord& record : records)
        if (EditorRecord::check(record).refused())
            __builtin_trap();
    if (records.isEmpty())
        return 0;
    const CalendarExport::Calendar exported =
        CalendarExport::write(records, QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
    if (!exported.leftOut.isEmpty())
        __builtin_trap();
    const Refusable<CalendarImport::Plan> again = CalendarImport::plan(exported.text);
    if (again.refused() || !again->leftOut().isEmpty() || again->records() != records)
        __builtin_trap();
    return 0;
}
