/*
 * Works out the user's home, the XDG base folders and the user-dirs folders from the environment,
 * the password database and the user-dirs file's content. Each folder falls back in a fixed order,
 * and the home and the user-dirs folders end empty rather than relative.
 */
#include "platform/userfolders.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace UserFolders {

namespace {

// The home of the account running the program, from the password database.
QString accountHome() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system suggests no size; 4096 bytes are used then.
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    // ERANGE means the buffer is too small. It doubles, 4096, 8192 and so on up to 1048576; past
    // that the ERANGE stands and the home is empty.
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}

bool isUsableHome(const QString& folder) {
    // cleanPath turns "//" or "/./" into "/", so those are rejected as the root too.
    return QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) != QStringLiteral("/");
}

} // namespace

QString chooseHome(const QString& environment, const QString& account) {
    if (isUsableHome(environment))
        return QDir::cleanPath(environment);
    if (isUsableHome(account))
        return QDir::cleanPath(account);
    return {};
}

QString home() {
    const QString environment = qEnvironmentVariable("HOME");
    // The password database is asked only when the environment gives no home.
    return chooseHome(environment, isUsableHome(environment) ? QString() : accountHome());
}

QString baseFolder(const QString& environment, const QString& home, const QString& underHome) {
    // A relative environment value is ignored, not resolved against the current folder.
    if (QDir::isAbsolutePath(environment))
        return environment;
    return home.isEmpty() ? QString() : home + underHome;
}

QString configHome() {
    return baseFolder(qEnvironmentVariable("XDG_CONFIG_HOME"), home(), QStringLiteral("/.config"));
}

QString dataHome() {
    return baseFolder(qEnvironmentVariable("XDG_DATA_HOME"), home(), QStringLiteral("/.local/share"));
}

QString userDirectory(const QByteArray& userDirs, const QString& kind, const QString& home,
                      const QString& fallback) {
    // The last line naming the kind counts; its value is quoted, absolute or starts with $HOME.
    const QByteArray prefix = "XDG_" + kind.toUtf8() + "_DIR=";
    std::optional<QString> named;
    // Every matching line overwrites the one before, so the last one wins; a line with leading
    // spaces does not match the prefix.
    for (const QByteArray& line : userDirs.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        QString value = QString::fromUtf8(line.mid(prefix.size()));
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        named = value;
    }
    QString folder;
    if (!named)
        folder = home.isEmpty() ? QString() : home + QLatin1Char('/') + fallback;
    else if (named->startsWith(QStringLiteral("$HOME")))
        folder = home.isEmpty() ? QString() : home + named->mid(5);
    else
        folder = *named;
    // A value that stays relative, such as one starting with another variable, gives empty.
    return QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : QString();
}

} // namespace UserFolders
