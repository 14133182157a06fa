#include "calendar/calendarprescan.h"

#include <QByteArrayView>

namespace CalendarPrescan {

namespace {

// The blanks the parser drops at the end of a name. A BEGIN is counted with a few more, an END with
// these only, so that whatever a C library counts as a blank, the depth found is never below the
// parser's.
bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool mayBeBlank(char c) {
    return isBlank(c) || (c >= 0x1C && c <= 0x1F);
}

// The name of a content line: the text before its first ":" or ";" (the parser never takes the line's
// first character as the separator), blanks at its end dropped. Empty when the line has no separator.
QByteArrayView nameOf(QByteArrayView line, bool (*blank)(char)) {
    qsizetype end = 1;
    while (end < line.size() && line[end] != ':' && line[end] != ';')
        ++end;
    if (end >= line.size())
        return {};
    while (end > 0 && blank(line[end - 1]))
        --end;
    return line.first(end);
}

bool named(QByteArrayView name, const char* word) {
    return name.compare(QByteArrayView(word), Qt::CaseInsensitive) == 0;
}

// Follows the nesting line by line.
class Nesting {
public:
    void line(QByteArrayView content) {
        if (named(nameOf(content, mayBeBlank), "BEGIN"))
            deepest_ = std::max(deepest_, ++depth_);
        else if (named(nameOf(content, isBlank), "END"))
            depth_ = std::max(0, depth_ - 1);
    }
    int deepest() const { return deepest_; }

private:
    int depth_ = 0;
    int deepest_ = 0;
};

// The physical lines as the parser's line reader cuts them, each with its line end: at every line feed,
// and after the last line feed at every carriage return.
template <typename Each> void physicalLines(QByteArrayView text, Each&& each) {
    const qsizetype lastFeed = text.lastIndexOf('\n');
    qsizetype start = 0;
    while (start < text.size()) {
        const char end = start <= lastFeed ? '\n' : '\r';
        qsizetype stop = text.indexOf(end, start);
        stop = stop < 0 ? text.size() : stop + 1;
        QByteArray line = text.sliced(start, stop - start).toByteArray();
        if (end == '\r' && line.endsWith('\r'))
            line.back() = '\n';
        each(line);
        start = stop;
    }
}

} // namespace

int depth(const QByteArray& text) {
    QByteArrayView rest(text);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    Nesting nesting;
    QByteArray logical; // the content line being read, with its line end while more may follow
    physicalLines(rest, [&](QByteArray line) {
        // A line starting with a blank or a tab continues the previous one when that one holds more than
        // its line feed: the line end and the one blank go, the rest is joined.
        if (logical.size() > 1 && logical.endsWith('\n') && (line.startsWith(' ') || line.startsWith('\t'))) {
            logical.chop(1);
            if (logical.endsWith('\r'))
                logical.chop(1);
            logical += QByteArrayView(line).sliced(1);
            return;
        }
        if (!logical.isEmpty())
            nesting.line(logical);
        logical = std::move(line);
    });
    if (!logical.isEmpty())
        nesting.line(logical);
    return nesting.deepest();
}

Done check(const QByteArray& text) {
    // The parser reads a C string: a zero byte would end the file early, unseen.
    if (text.contains('\0'))
        return Refusal{
            QStringLiteral("le fichier contient des octets nuls : ce n'est pas un calendrier iCalendar")};
    if (depth(text) > MaxDepth)
        return Refusal{QStringLiteral("le fichier imbrique des éléments sur plus de %1 niveaux, ce qu'aucun "
                                      "calendrier ne fait")
                           .arg(MaxDepth)};
    return {};
}

} // namespace CalendarPrescan
