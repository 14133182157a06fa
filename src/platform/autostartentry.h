#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The XDG autostart entry that makes the desktop start a program at log-in. Its Exec= line holds one
// program path, quoted and escaped by the rules of freedesktop.org desktop entries.
namespace AutostartEntry {

QByteArray build(const QString& programPath);
// The program path of an entry's Exec= line, or nothing when the entry has none.
std::optional<QString> programPath(const QByteArray& entry);

} // namespace AutostartEntry
