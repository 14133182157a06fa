/*
 * Reads and writes profile files. A header record carries the alert count in its date field, and
 * fixed-size alert records follow it. readBytes reads at most MaxUsedBytes and gets the count
 * through ProfileBytes::of and ReadAlertCount; decode and record then turn those bytes into
 * AlertRecords. RewriteProfileFromList builds a new header and records from rows, adds the old
 * file's bytes beyond them, and replaces the file atomically. It and CreateEmptyProfile take the
 * caller's ProfileLock for the same path.
 */
#include "store/profilefile.h"

#include <QtMath>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

ProfileFile::ProfileFile(FileSystem& files, QString path) : files_(files), path_(std::move(path)) {}

namespace {

bool isIgnoredBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// The decimal number at the beginning of a text, blanks ignored: sign, digits, a fraction and an
// exponent. No number gives 0.
double leadingNumber(const QString& text) {
    QString number;
    bool seenDigit = false, seenPoint = false, seenExponent = false;
    for (const QChar c : text) {
        if (isIgnoredBlank(c))
            continue;
        const QChar last = number.isEmpty() ? QChar() : number.back();
        // isDigit alone also accepts the digits of other scripts; the code check keeps only 0 to
        // 9.
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            seenDigit = true;
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) &&
                   (number.isEmpty() || last == QLatin1Char('e'))) {
            // A sign is kept only at the start or right after the exponent mark, so reading "1-2"
            // stops at 1.
            number += c;
        } else if (c == QLatin1Char('.') && !seenPoint && !seenExponent) {
            number += c;
            seenPoint = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E') || c == QLatin1Char('d') ||
                    c == QLatin1Char('D')) &&
                   seenDigit && !seenExponent) {
            number += QLatin1Char('e');
            seenExponent = true;
        } else {
            break;
        }
    }
    // An exponent without digits is no exponent.
    while (!number.isEmpty() && !number.back().isDigit() && number.back() != QLatin1Char('.'))
        number.chop(1);
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Without any digit (a lone sign or point) there is no number, and the count is 0.
    if (!seenDigit)
        return 0.0;
    // A number too large for a double overflows to infinity: still a number, and far too large a count.
    return ok || std::isinf(value) ? value : 0.0;
}

} // namespace

AlertCount ProfileFile::ReadAlertCount(const QString& headerDateField) {
    // A field beginning with character code 0 means no alerts at all (headerEmpty), which is not
    // the same as a count of 0.
    if (headerDateField.isEmpty() || headerDateField[0].unicode() < 1)
        return {true, 0};
    const double value = leadingNumber(headerDateField);
    // Down to -0.5 the value still rounds to 0. Below that, or for NaN, the count is 0 and the
    // file is not marked tooMany.
    if (std::isnan(value) || value < -0.5)
        return {false, 0};
    // 32767.4 rounds to the maximum. From 32767.5 up, infinity included, the count reads as 0 and
    // tooMany is set, so the file is never rewritten.
    if (value >= MaxAlerts + 0.5)
        return {false, 0, true};
    // Rounded as an integer conversion rounds: halves to the even neighbour.
    return {false, static_cast<int>(std::nearbyint(value))};
}

QString ProfileFile::tooManyAlertsText(const QString& path) {
    return QStringLiteral(
               "Le profil \"%1\" contient plus d'ilvanes qu'Ilvane ne peut en gérer (%2 au plus) : "
               "il ne sera pas modifié.")
        .arg(path)
        .arg(MaxAlerts);
}

QString ProfileFile::unreadableText(const QString& profile, const QString& error) {
    return QStringLiteral("Le profil « %1 » ne peut pas être lu :\r\n%2").arg(profile, error);
}

AlertRecord ProfileFile::headerRecord(int count) {
    // The count is written as decimal text in the date field, where ReadAlertCount reads it back.
    return AlertRecord::fromTexts(QString::number(count), {}, {});
}

ProfileBytes ProfileBytes::of(QByteArray data) {
    ProfileBytes bytes;
    bytes.header =
        ProfileFile::ReadAlertCount(AlertRecord::fromBytes(data.constData(), data.size()).DateField);
    bytes.data = std::move(data);
    return bytes;
}

AlertRecord ProfileBytes::record(int alert) const {
    const qsizetype offset = offsetOf(alert);
    // An alert starting at or beyond the end of data gets no bytes at all; no pointer past the
    // buffer is formed.
    if (offset >= data.size())
        return AlertRecord::fromBytes(nullptr, 0);
    return AlertRecord::fromBytes(data.constData() + offset, data.size() - offset);
}

std::array<char, AlertRecord::Size> ProfileBytes::recordBytes(int alert) const {
    // Zero-initialised, so whatever lies past the end of the file stays zero; a record cut by the
    // end is copied only up to it.
    std::array<char, AlertRecord::Size> bytes{};
    const qsizetype offset = offsetOf(alert);
    if (offset < data.size())
        std::memcpy(bytes.data(), data.constData() + offset,
                    size_t(std::min<qsizetype>(AlertRecord::Size, data.size() - offset)));
    return bytes;
}

const char* ProfileBytes::recordAt(int alert, std::array<char, AlertRecord::Size>& spare) const {
    const qsizetype offset = offsetOf(alert);
    // Only a record lying wholly inside data is returned in place, valid as long as data is. A
    // record cut by the end, or lying beyond it, goes through spare.
    if (offset + AlertRecord::Size <= data.size())
        return data.constData() + offset;
    spare = recordBytes(alert);
    return spare.data();
}

Refusable<ProfileBytes> ProfileFile::readBytes(Version version) const {
    // A creation refused shows in the reading that follows, with the system's reason.
    if (!files_.exists(path_))
        (void)files_.createIfMissing(path_);
    Refusable<QByteArray> file = files_.readStart(path_, MaxUsedBytes);
    if (file.refused())
        return file.refusal();
    ProfileBytes bytes = ProfileBytes::of(std::move(file).value());
    // The version is taken over the same capped bytes the reader uses, so a later reading compares
    // equal only when those bytes and the file's size and time match.
    if (version == Version::Take)
        bytes.version = ProfileVersion::of(path_, bytes.data);
    return bytes;
}

Refusable<ProfileBytes> ProfileFile::readBytesIfPresent(Version version) const {
    if (!files_.exists(path_))
        return ProfileBytes{};
    return readBytes(version);
}

Refusable<ProfileContents> ProfileFile::read() const {
    const Refusable<ProfileBytes> bytes = readBytes(Version::Take);
    if (bytes.refused())
        return bytes.refusal();
    ProfileContents contents = decode(bytes->data);
    contents.version = bytes->version;
    return contents;
}

Refusable<ProfileContents> ProfileFile::readIfPresent() const {
    if (!files_.exists(path_))
        return ProfileContents{};
    return read();
}

ProfileContents ProfileFile::decode(const QByteArray& data) {
    const ProfileBytes bytes = ProfileBytes::of(data);
    ProfileContents contents;
    contents.header = bytes.header;
    contents.records.reserve(bytes.count());
    for (int alert = 0; alert < bytes.count(); ++alert)
        contents.records.append(bytes.record(alert));
    return contents;
}

Done ProfileFile::RewriteProfileFromList(const ProfileLock& held, const QList<AlertRow>& rows,
                                         ProfileVersion* written) const {
    Q_ASSERT(held.path() == path_);
    Q_UNUSED(held);
    if (rows.size() > MaxAlerts)
        return Refusal{
            QStringLiteral(
                "Un profil ne peut pas contenir plus de %1 ilvanes : le fichier n'a pas été modifié.")
                .arg(MaxAlerts)};

    QByteArray content;
    content.reserve((rows.size() + 1) * AlertRecord::Size);
    content += headerRecord(int(rows.size())).toBytes();
    for (const AlertRow& row : rows)
        content += AlertRecord::bytesFromTexts(row.date, row.time, row.message);

    // Nothing is truncated: what the old file held beyond the new records is carried over.
    if (files_.exists(path_)) {
        const Refusable<QByteArray> old = files_.readAll(path_);
        if (old.refused())
            return old.refusal();
        // Only the old header record is decoded, to learn whether its count is too large.
        // Rewriting such a file would lose the alerts it announces.
        if (decode(old->left(AlertRecord::Size)).header.tooMany)
            return Refusal{tooManyAlertsText(path_)};
        // For example, an old file of 6 records rewritten with 3 rows gives content 4 records
        // long, and old records 5 and 6 follow it unchanged.
        if (old->size() > content.size())
            content += old->mid(content.size());
    }
    if (Done replaced = files_.writeAtomically(path_, content); replaced.refused())
        return replaced;
    // Only the first MaxUsedBytes go into the version, as readBytes caps its reading, so it
    // matches what the next reading of this file finds.
    if (written)
        *written = ProfileVersion::of(path_, content.left(MaxUsedBytes));
    return {};
}

Done ProfileFile::CreateEmptyProfile(const ProfileLock& held) const {
    Q_ASSERT(held.path() == path_);
    Q_UNUSED(held);
    return files_.writeAtomically(path_, QByteArrayLiteral("0\r\n"));
}
