/*
 * Reads and writes the program's settings through SettingsStore under fixed paths, and interprets
 * the stored texts of Dem, DorClock and DerniereSeconde. Readers return the raw optional text, and
 * the static interpreters decide what an absent or odd value means, so callers read first and then
 * interpret.
 */
#include "store/ilvanesettings.h"

#include "platform/settingsstore.h"
#include "store/blanks.h"

std::optional<QString> IlvaneSettings::profil() const {
    return store_.read(ProfilPath);
}
bool IlvaneSettings::setProfil(const QString& fileName) {
    return store_.write(ProfilPath, fileName);
}

std::optional<QString> IlvaneSettings::skin() const {
    return store_.read(SkinPath);
}
bool IlvaneSettings::setSkin(const QString& fileName) {
    return store_.write(SkinPath, fileName);
}
bool IlvaneSettings::removeSkin() {
    return store_.remove(SkinPath);
}

std::optional<QString> IlvaneSettings::dem() const {
    return store_.read(DemPath);
}
bool IlvaneSettings::setDem(bool on) {
    // Writes "1" or "0", which demIsOn reads back as on or off.
    return store_.write(DemPath, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IlvaneSettings::demIsOn(const std::optional<QString>& value) {
    // An absent value is on, but a present empty or unparsable text is off: "" and "False" both
    // give false.
    if (!value)
        return true;
    const QString text = value->trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
        text.compare(QStringLiteral("Vrai"), Qt::CaseInsensitive) == 0)
        return true;
    bool isNumber = false;
    // Any number counts: "1", "2" and "0.5" are on, while "0" and "0.0" are off.
    const double number = text.toDouble(&isNumber);
    return isNumber && number != 0.0;
}

namespace {
const QString ReadingFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

std::optional<QDateTime> IlvaneSettings::derniereSeconde() const {
    const std::optional<QString> value = store_.read(DerniereSecondePath);
    if (!value)
        return std::nullopt;
    // Read as a date and a time apart, so that no change of summer time has a say, and given back as the
    // scheduler keeps a wall-clock reading: the local date and time, with no offset (UTC stands for none).
    const QStringList parts = value->trimmed().split(QLatin1Char(' '));
    // Date and time must be split by exactly one space; two spaces in a row give three parts, and
    // the value reads as nothing.
    if (parts.size() != 2)
        return std::nullopt;
    const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Qt::UTC tags the reading without converting it, so the stored wall-clock digits come back
    // unchanged.
    return QDateTime(date, time, Qt::UTC);
}
bool IlvaneSettings::setDerniereSeconde(const QDateTime& reading) {
    // toString prints the reading's own date and time, so a UTC-tagged value from derniereSeconde
    // is written back with the same digits.
    return store_.write(DerniereSecondePath, reading.toString(ReadingFormat));
}
bool IlvaneSettings::removeDerniereSeconde() {
    return store_.remove(DerniereSecondePath);
}

std::optional<QString> IlvaneSettings::dorClock() const {
    return store_.read(DorClockPath);
}

bool IlvaneSettings::setDorClock(bool on, const QString& clockMinute) {
    // On with minute "30" is stored as "130"; off with "00" is stored as "000".
    return store_.write(DorClockPath, (on ? QStringLiteral("1") : QStringLiteral("0")) + clockMinute);
}

bool IlvaneSettings::dorClockIsOn(const std::optional<QString>& value) {
    // Only the first character after trimming counts: " 130" is on, while "030" and "" are off.
    return !value || Blanks::trim(*value).startsWith(QLatin1Char('1'));
}

std::optional<QString> IlvaneSettings::dorClockMinute(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    // "130" gives "30"; "1" gives "", and "175" gives "75", which is over 59; both of those read
    // as nothing.
    const QString minute = Blanks::trim(*value).mid(1, 2);
    bool isNumber = false;
    const int number = minute.toInt(&isNumber);
    const bool twoDigits = minute.size() == 2 && minute[0].isDigit() && minute[1].isDigit();
    if (!twoDigits || !isNumber || number > 59)
        return std::nullopt;
    return minute;
}

std::optional<QString> IlvaneSettings::runEntry() const {
    return store_.read(RunEntryPath);
}
bool IlvaneSettings::setRunEntry(const QString& programPath) {
    return store_.write(RunEntryPath, programPath);
}
bool IlvaneSettings::removeRunEntry() {
    return store_.remove(RunEntryPath);
}

bool IlvaneSettings::setAdresse(const QString& folder) {
    return store_.write(AdressePath, folder);
}
bool IlvaneSettings::setVersion(const QString& version) {
    return store_.write(VersionPath, version);
}

void IlvaneSettings::registerSkinFileType(const QString& iconValue) {
    // The three writes are made in order, and their results are not checked.
    store_.write(SkinTypeDescriptionPath, QStringLiteral("Skin pour Ilvane Premium"));
    store_.write(SkinTypeIconPath, iconValue);
    store_.write(SkinExtensionPath, QStringLiteral("drsfile"));
}

std::optional<QString> IlvaneSettings::skinnerFolder() const {
    return store_.read(SkinnerFolderPath);
}
std::optional<QString> IlvaneSettings::desktopFolder() const {
    return store_.read(DesktopFolderPath);
}
std::optional<QString> IlvaneSettings::documentsFolder() const {
    return store_.read(DocumentsFolderPath);
}
