#include <QTest>
class TestCalDavPassword : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestCalDavPassword)
#include "tst_caldavpassword.moc"
