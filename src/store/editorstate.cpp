/*
 * Checks whether a text could stand in a masked date or time box.
 */
#include "store/editorstate.h"

namespace MaskedBoxes {

namespace {
bool fitsMask(const QString& text, const QString& emptyText) {
    if (text.size() != emptyText.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar expected = emptyText[i];
        const QChar c = text[i];
        // An "_" in the empty text marks a digit slot, which takes a digit or stays "_":
        // "1_/__/__" fits, while "1a/__/__" and "1/__/__" do not.
        if (expected == QLatin1Char('_')) {
            if (c != QLatin1Char('_') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
                return false;
        } else if (c != expected) {
            return false;
        }
    }
    return true;
}
} // namespace

bool fitsDate(const QString& text) {
    return fitsMask(text, EmptyDate);
}
bool fitsTime(const QString& text) {
    return fitsMask(text, EmptyTime);
}

} // namespace MaskedBoxes
