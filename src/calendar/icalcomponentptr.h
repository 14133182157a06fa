#pragma once

#include <libical/ical.h>

#include <memory>

// An icalcomponent owned as a whole (its properties and inner components with it).
struct IcalComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using IcalComponentPtr = std::unique_ptr<icalcomponent, IcalComponentFree>;
