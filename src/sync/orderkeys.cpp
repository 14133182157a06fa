#include "sync/orderkeys.h"

#include <algorithm>
#include <limits>

namespace OrderKeys {

namespace {

// The indexes of a longest strictly increasing run among the items of [from, to) that have a key strictly
// between `low` and `high`.
QList<int> longestIncreasing(const QList<std::optional<qint64>>& keys, int from, int to,
                             std::optional<qint64> low, std::optional<qint64> high) {
    QList<int> withKey;
    for (int i = from; i < to; ++i)
        if (keys[i] && (!low || *keys[i] > *low) && (!high || *keys[i] < *high))
            withKey.append(i);
    // Patience sorting: tails[k] is the index ending the best run of length k + 1 found so far.
    QList<int> tails;
    QList<int> previous(keys.size(), -1);
    for (int i : withKey) {
        const qint64 key = *keys[i];
        const auto at = std::lower_bound(tails.begin(), tails.end(), key,
                                         [&](int index, qint64 value) { return *keys[index] < value; });
        const qsizetype length = at - tails.begin();
        previous[i] = length > 0 ? tails[length - 1] : -1;
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<int> run;
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        run.prepend(i);
    return run;
}

QList<qint64> afresh(qsizetype count) {
    QList<qint64> keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        keys.append((i + 1) * Step);
    return keys;
}

// The run of kept keys: every fixed item, and between two of them a longest increasing run of the others
// whose keys fit between theirs. Nothing when the fixed keys themselves do not increase.
std::optional<QList<int>> keptRun(const QList<std::optional<qint64>>& keys, const QList<bool>& fixed) {
    QList<int> anchors;
    for (int i = 0; i < keys.size(); ++i)
        if (i < fixed.size() && fixed[i] && keys[i]) {
            if (!anchors.isEmpty() && *keys[anchors.last()] >= *keys[i])
                return std::nullopt;
            anchors.append(i);
        }
    QList<int> run;
    int from = 0;
    std::optional<qint64> low;
    for (int k = 0; k <= anchors.size(); ++k) {
        const int to = k < anchors.size() ? anchors[k] : int(keys.size());
        const std::optional<qint64> high = k < anchors.size() ? keys[to] : std::nullopt;
        run.append(longestIncreasing(keys, from, to, low, high));
        if (k < anchors.size())
            run.append(to);
        from = to + 1;
        low = high;
    }
    return run;
}

} // namespace

QList<qint64> fit(const QList<std::optional<qint64>>& keys, const QList<bool>& fixed) {
    QList<qint64> result(keys.size());
    const QList<int> kept =
        keptRun(keys, fixed)
            .value_or(longestIncreasing(keys, 0, int(keys.size()), std::nullopt, std::nullopt));
    for (int i : kept)
        result[i] = *keys[i];
    // Each stretch between two kept items (or an end) takes keys evenly spread between theirs.
    int from = 0;
    for (int k = 0; k <= kept.size(); ++k) {
        const int to = k < kept.size() ? kept[k] : int(keys.size()); // the stretch is [from, to)
        const int count = to - from;
        if (count > 0) {
            const bool closedBelow = from > 0;
            const bool closedAbove = to < keys.size();
            // Open ends extend by a step for each item, short of the numbers' limits.
            const qint64 lowKey = closedBelow   ? result[from - 1]
                                  : closedAbove ? result[to] - (count + 1) * Step
                                                : 0;
            const qint64 highKey = closedAbove ? result[to] : lowKey + (count + 1) * Step;
            if (highKey - lowKey <= count || lowKey < std::numeric_limits<qint64>::min() / 4 ||
                highKey > std::numeric_limits<qint64>::max() / 4)
                return afresh(keys.size());
            for (int i = 0; i < count; ++i)
                result[from + i] = lowKey + qint64(__int128(highKey - lowKey) * (i + 1) / (count + 1));
        }
        from = to + 1;
    }
    return result;
}

} // namespace OrderKeys
