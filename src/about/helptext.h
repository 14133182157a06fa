#pragma once

#include <QString>

// The text of the help window: how to record an alert, then one section for each thing worth knowing.
// Lines are separated by a carriage return and a line feed.
namespace HelpText {

QString text();

} // namespace HelpText
