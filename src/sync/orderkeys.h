#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

// The order of a profile's alerts as a calendar server keeps it. A server keeps no order, and the order of
// a profile matters (the list shows it; alerts due in the same second fire in it), so each alert that
// Ilvane sends carries a key (X-ILVANE-ORDER), and every machine lays the synced alerts out by their keys:
// two machines that synced end with the same order. Keys are numbers with room between them, so that an
// alert put between two others takes a key between theirs and no other alert changes.
namespace OrderKeys {

// The distance between two keys given afresh.
constexpr qint64 Step = qint64(1) << 20;

// Keys for items in their present order, keeping as many of the keys they have as can stay (the longest
// run of keys that already increase along the order) and giving the others keys between their kept
// neighbours. An item without a key (nothing: a new one) gets one. Items marked `fixed` (keys another
// machine just gave) keep theirs whenever those increase along the order, and the others fit around them.
// When there is no room left between two kept keys, every item is given a key afresh. The result increases
// strictly along the order.
QList<qint64> fit(const QList<std::optional<qint64>>& keys, const QList<bool>& fixed = {});

} // namespace OrderKeys
