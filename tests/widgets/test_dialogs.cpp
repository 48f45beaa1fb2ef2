// Texts from files, servers and the user in the real message and input
// boxes: shown as typed, never as rich text with links to follow.
#include "skarvel/widgets/TDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

namespace {

const QString linkCaption = QStringLiteral("<a href=\"file:///etc/passwd\">Погода</a>");

// Records every address the desktop would be asked to open.
class TUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl &url) { opened << url; }
};

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

    TUrlRecorder recorder;

private slots:
    void initTestCase()
    {
        TDialogs::SetRecordOnly(false);
        for (const char *scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "Open");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void outsideTextIsPlain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("message") << "message";
        QTest::newRow("error") << "error";
        QTest::newRow("question") << "question";
        QTest::newRow("input") << "input";
    }
    void outsideTextIsPlain()
    {
        QFETCH(QString, kind);
        struct TSeen
        {
            bool found = false;
            QList<Qt::TextFormat> formats;
            QStringList texts;
        } seen;
        // Looks at the box once it is up, clicks where its link would be, then closes it.
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || seen.found)
                return;
            seen.found = true;
            for (QLabel *label : box->findChildren<QLabel *>()) {
                if (!label->text().contains(QStringLiteral("Погода")))
                    continue;
                seen.formats << label->textFormat();
                seen.texts << label->text();
                QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, label->height() / 2));
            }
            static_cast<QDialog *>(box)->reject();
        });
        look.start();
        // Closes whatever is left, so the test never waits on a box for good.
        QTimer::singleShot(10000, this, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                static_cast<QDialog *>(box)->reject();
        });
        if (kind == QLatin1String("message"))
            TDialogs::Message(nullptr, linkCaption);
        else if (kind == QLatin1String("error"))
            TDialogs::Error(nullptr, linkCaption);
        else if (kind == QLatin1String("question"))
            QVERIFY(!TDialogs::Question(nullptr, linkCaption));
        else {
            QString text;
            QVERIFY(!TDialogs::InputText(nullptr, QStringLiteral("Title"), linkCaption, &text));
        }
        look.stop();
        QVERIFY(seen.found);
        QCOMPARE(seen.formats, QList<Qt::TextFormat>{Qt::PlainText});
        QCOMPARE(seen.texts, QStringList{linkCaption});
        QVERIFY(recorder.opened.isEmpty());
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
