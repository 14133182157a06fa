#include "editorfixture.h"

#include "platform/inisettingsstore.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Gives this process a mount table of its own, so that it can mount a small file system where it likes
// without touching the machine's; an ordinary user becomes the superuser of a user namespace of its own
// for that. Runs before any thread starts. Returns why it could not, or nothing.
QString enterPrivateMountTable() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (uid != 0) {
        const auto writeTo = [](const char* file, const QByteArray& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
            if (fd >= 0)
                ::close(fd);
            return written;
        };
        if (!writeTo("/proc/self/setgroups", "deny") ||
            !writeTo("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !writeTo("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return QStringLiteral("no user namespace mapping");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("the mount table stays shared: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QString whyNoFullDisk;

// Fills a file system with one file until it has no room left.
bool fillUp(const QString& folder) {
    QFile filler(folder + QStringLiteral("/remplissage"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    const QString probePath = folder + QStringLiteral("/sonde");
    QFile probe(probePath);
    const bool full = !probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || probe.write(block) <= 0;
    probe.close();
    QFile::remove(probePath);
    return full;
}

} // namespace

// A real file system that is full, small enough to fill in a moment: the save and the deletion through
// the real editor report the system's "No space left on device", the old file stays whole and nothing
// is left behind; once there is room again, the next save writes every row of the list.
class TestFullDisk : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;
    const QList<AlertRow> three{
        {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Premier")},
        {QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Deuxième")},
        {QStringLiteral("lundis"), QStringLiteral("08:30"), QStringLiteral("Troisième")}};

    QString folder() const { return f->dir.path(); }
    QStringList folderEntries() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        if (!whyNoFullDisk.isEmpty())
            QSKIP(qPrintable(whyNoFullDisk));
        f = std::make_unique<EditorFixture>();
        // Sixteen pages of memory: room for the profile, then for nothing once filled.
        const QByteArray mountPoint = QFile::encodeName(folder());
        if (::mount("ilvane-test", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=64k,nr_inodes=64,mode=0700") != 0) {
            const QString why =
                QStringLiteral("no small file system: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            f.reset();
            QSKIP(qPrintable(why));
        }
        f->start(three);
        QVERIFY(fillUp(folder()));
    }
    void cleanup() {
        if (!f)
            return;
        f->window.reset();
        ::umount2(QFile::encodeName(folder()).constData(), MNT_DETACH);
        f.reset();
    }

    void aSaveIsReportedAndTheOldFileStaysWhole() {
        const QByteArray before = f->profileBytes();
        const QStringList entries = folderEntries();
        f->typeMessage(QStringLiteral("Sur un disque plein"));
        f->saveButton()->click();

        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        const Dialogs::Message shown = f->fake.dialogs.messages.first();
        QCOMPARE(shown.text, QStringLiteral("Une erreur est survenue :\r\nNo space left on device"));
        QCOMPARE(shown.title, QStringLiteral("Erreur"));
        QCOMPARE(shown.icon, Dialogs::Icon::Critical);
        QCOMPARE(f->profileBytes(), before);
        QCOMPARE(folderEntries(), entries); // no half-written file beside it
        QCOMPARE(f->editor().messageText(), QStringLiteral("Sur un disque plein"));

        // Room again: the next save writes the list, the row of the failed save included.
        QVERIFY(QFile::remove(folder() + QStringLiteral("/remplissage")));
        f->saveButton()->click();
        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        const QList<AlertRow> read = [&] {
            QList<AlertRow> rows;
            const ProfileContents contents = f->activeProfile().read().value();
            for (const AlertRecord& record : contents.records)
                rows.append(AlertRow::atStartup(record));
            return rows;
        }();
        QCOMPARE(read.size(), 5);
        QCOMPARE(read.mid(0, 3), three);
        QCOMPARE(read[3].message, QStringLiteral("Sur un disque plein"));
        QCOMPARE(read[4].message, QStringLiteral("Sur un disque plein"));
    }

    void aDeletionIsReportedAndTheOldFileStaysWhole() {
        const QByteArray before = f->profileBytes();
        f->state.SkipDeleteConfirm = true;
        f->list().selectRow(1);
        f->control<QPushButton>("cmdIlvaneKILL")->click();

        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        QCOMPARE(f->fake.dialogs.messages.first().text,
                 QStringLiteral("Une erreur est survenue :\r\nNo space left on device"));
        QCOMPARE(f->profileBytes(), before);
        QCOMPARE(folderEntries().join(QLatin1Char(' ')), QStringLiteral("Marie.dvk remplissage"));
    }

    // The settings are written the same way: a full disk leaves the values that were there.
    void aSettingsWriteLeavesTheOldSettings() {
        QVERIFY(QFile::remove(folder() + QStringLiteral("/remplissage")));
        IniSettingsStore::Locations locations;
        locations.userFile = folder() + QStringLiteral("/user.ini");
        IniSettingsStore store(f->fake.files, locations);
        const QString profil = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\Profil");
        QVERIFY(store.write(profil, QStringLiteral("Marie.dvk")));
        const QByteArray before = f->fake.files.readAll(locations.userFile).value();
        QVERIFY(fillUp(folder()));

        QVERIFY(!store.write(profil, QStringLiteral("bureau.dvk")));
        QCOMPARE(store.read(profil), QStringLiteral("Marie.dvk"));
        QCOMPARE(f->fake.files.readAll(locations.userFile).value(), before);
    }
};

int main(int argc, char** argv) {
    whyNoFullDisk = enterPrivateMountTable();
    QApplication app(argc, argv);
    TestFullDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisk.moc"
