#include "platform/terminaltext.h"

namespace TerminalText {

namespace {

// Characters that are not controls to Qt's eyes but change how a terminal lays the text out: the
// direction marks and embeddings, and the line and paragraph separators.
bool reordersOrBreaks(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

QString hex(uint code, int digits) {
    return QString::number(code, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString shown(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The CR LF pair is tested before the switch, so it becomes one "\n" instead of "\r\n".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            result += QStringLiteral("\\n");
            ++i;
            continue;
        }
        switch (c) {
        case u'\n':
            result += QStringLiteral("\\n");
            continue;
        case u'\r':
            result += QStringLiteral("\\r");
            continue;
        case u'\t':
            result += QStringLiteral("\\t");
            continue;
        case 0x1B:
            result += QStringLiteral("\\e");
            continue;
        default:
            break;
        }
        // For example 0x07 gives "\x07" and 0x85 gives "\x85". Surrogate halves fall through
        // unchanged, so characters outside the BMP stay whole.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            result += QStringLiteral("\\x") + hex(c, 2);
        else if (reordersOrBreaks(c))
            result += QStringLiteral("\\u") + hex(c, 4);
        else
            result += QChar(c);
    }
    return result;
}

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace TerminalText
