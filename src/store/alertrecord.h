#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One alert: three fixed-width text fields, 314 bytes on disk, one Windows-1252 byte per character.
//
// DateField (9): "Tous", a date "dd/mm/yy", a weekday word "lundis" ... "dimanches", "jours", or blanks.
// TimeField (5): "Start" or a time "hh:mm".
// MessageField (300): a message, or "Lancer:" / "Jouer:" followed by a path or a system-action token.
//
// The fields always hold exactly their width: a text stored into one is filled with blanks or cut.
struct AlertRecord {
    static constexpr int DateWidth = 9;
    static constexpr int TimeWidth = 5;
    static constexpr int MessageWidth = 300;
    static constexpr int Size = DateWidth + TimeWidth + MessageWidth;

    QString DateField = QString(DateWidth, QLatin1Char(' '));
    QString TimeField = QString(TimeWidth, QLatin1Char(' '));
    QString MessageField = QString(MessageWidth, QLatin1Char(' '));

    static AlertRecord fromTexts(const QString& date, const QString& time, const QString& message);
    void setDate(const QString& text);
    void setTime(const QString& text);
    void setMessage(const QString& text);

    // Exactly Size bytes.
    QByteArray toBytes() const;
    // The bytes of fromTexts(date, time, message).toBytes(), without building the record: a rewrite of a
    // large profile encodes every field once instead of three times.
    static QByteArray bytesFromTexts(const QString& date, const QString& time, const QString& message);
    // Reads Size bytes from the given ones; bytes beyond `available` read as zero bytes.
    static AlertRecord fromBytes(const char* bytes, qsizetype available);
    // The three fields within a record's Size bytes, undecoded.
    struct FieldBytes {
        QByteArrayView date, time, message;
    };
    static FieldBytes fieldsOf(const char* bytes) {
        return {{bytes, DateWidth},
                {bytes + DateWidth, TimeWidth},
                {bytes + DateWidth + TimeWidth, MessageWidth}};
    }

    bool operator==(const AlertRecord&) const = default;
};
