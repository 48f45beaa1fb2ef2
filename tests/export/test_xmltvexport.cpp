/*
 * Tests the XMLTV export: the time stamp for fixed and local zones, a written guide read back with
 * a stream reader, the same guide checked against a DTD subset with xmllint when it is installed,
 * and the error for a path that cannot be written. The two-channel sample week brings markup
 * characters to escape, a control character that must vanish, a two-line description, and two
 * files with one base name whose channel ids must still differ.
 */
#include "skarvel/export/XmltvExport.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

using namespace WeekExport;

namespace {

// Builds a UTC moment, so the expected stamps do not depend on the machine's zone.
QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// Options with the local zone off and a fixed offset in seconds; 3 * 3600 gives the suffix +0300.
TExportOptions fixedZone(int seconds)
{
    TExportOptions o;
    o.localZone = false;
    o.zoneOffsetSeconds = seconds;
    return o;
}

QList<TChannelWeek> sampleWeek()
{
    TChannelWeek first;
    first.name = "Первый <канал> & Co";
    first.fileName = "perviy.txt";
    first.programmes = {{at(2004, 1, 5, 23, 30), "Фильм «Ночь»", "О фильме\nвторая строка"},
                        {at(2004, 1, 6, 1, 5), QString("Ночной") + QChar(0x01) + " эфир", QString()}};
    TChannelWeek second;
    second.name = "Спорт";
    second.fileName = "perviy.dat"; // the same base name: the id must still be unique
    second.programmes = {{at(2004, 1, 5, 6, 0), "Матч", QString()}};
    return {first, second};
}

// The part of the XMLTV DTD these files use, as published with XMLTV.
const char *const XmltvDtdSubset = R"(
<!ELEMENT tv (channel*, programme*)>
<!ATTLIST tv date CDATA #IMPLIED source-info-url CDATA #IMPLIED source-info-name CDATA #IMPLIED
             source-data-url CDATA #IMPLIED generator-info-name CDATA #IMPLIED generator-info-url CDATA #IMPLIED>
<!ELEMENT channel (display-name+, icon*, url*)>
<!ATTLIST channel id CDATA #REQUIRED>
<!ELEMENT display-name (#PCDATA)>
<!ATTLIST display-name lang CDATA #IMPLIED>
<!ELEMENT programme (title+, desc*)>
<!ATTLIST programme start CDATA #REQUIRED stop CDATA #IMPLIED pdc-start CDATA #IMPLIED vps-start CDATA #IMPLIED
                    showview CDATA #IMPLIED videoplus CDATA #IMPLIED channel CDATA #REQUIRED clumpidx CDATA "0/1">
<!ELEMENT title (#PCDATA)>
<!ATTLIST title lang CDATA #IMPLIED>
<!ELEMENT desc (#PCDATA)>
<!ATTLIST desc lang CDATA #IMPLIED>
<!ELEMENT icon EMPTY>
<!ELEMENT url (#PCDATA)>
)";

} // namespace

class TestXmltvExport : public QObject
{
    Q_OBJECT

private slots:
    void times_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        // In each row the clock part stays 233000 and only the suffix follows the offset, so the
        // export appends the offset to the clock time without shifting it; -(5 * 3600 + 1800) =
        // -19800 s must print as -0530.
        QTest::newRow("east") << 3 * 3600 << "20040105233000 +0300";
        QTest::newRow("utc") << 0 << "20040105233000 +0000";
        QTest::newRow("west, half hours") << -(5 * 3600 + 1800) << "20040105233000 -0530";
    }
    void times()
    {
        QFETCH(int, offset);
        QFETCH(QString, text);
        QCOMPARE(XmltvExport::XmltvTime(at(2004, 1, 5, 23, 30), fixedZone(offset)), text);
    }

    // Default options use the local zone, and the offset is chosen for each date, not once for the
    // whole run.
    void localZoneFollowsTheDate()
    {
        // TZ is set in main: Berlin is +0100 in January and +0200 in July.
        QCOMPARE(XmltvExport::XmltvTime(at(2004, 1, 5, 12, 0), TExportOptions()), QString("20040105120000 +0100"));
        QCOMPARE(XmltvExport::XmltvTime(at(2004, 7, 5, 12, 0), TExportOptions()), QString("20040705120000 +0200"));
    }

    // Each channel is collected as id=display-name, and each programme as channel, start/stop and
    // its child elements. A programme's stop is the start of the next programme on its channel, so
    // the last one on each channel has an empty stop; the clashing base name makes the second id
    // perviy-2.skarvel.
    void guideReadsBack()
    {
        TTempProgramDir dir;
        QString error;
        QVERIFY2(XmltvExport::WriteGuide(dir.FilePath("week.xml"), sampleWeek(), fixedZone(3 * 3600), &error),
                 qPrintable(error));
        QFile f(dir.FilePath("week.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(bytes.contains(QString("Фильм «Ночь»").toUtf8()));

        QXmlStreamReader xml(bytes);
        QStringList channels, programmes;
        QString element;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == u"channel") {
                // Moves to the channel's first child, which must be display-name.
                xml.readNextStartElement();
                QCOMPARE(xml.name(), u"display-name");
                channels.append(a.value("id").toString() + "=" + xml.readElementText());
            } else if (xml.name() == u"programme") {
                QString line = a.value("channel").toString() + " " + a.value("start").toString() + "/" +
                               a.value("stop").toString();
                // Appends each child as name:text until the programme element closes, so an
                // unexpected extra child would show up in the comparison.
                while (xml.readNextStartElement())
                    line += " " + xml.name().toString() + ":" + xml.readElementText();
                programmes.append(line);
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(channels, QStringList({"perviy.skarvel=Первый <канал> & Co", "perviy-2.skarvel=Спорт"}));
        QCOMPARE(programmes, QStringList({
            "perviy.skarvel 20040105233000 +0300/20040106010500 +0300 title:Фильм «Ночь» desc:О фильме\nвторая строка",
            "perviy.skarvel 20040106010500 +0300/ title:Ночной эфир",
            "perviy-2.skarvel 20040105060000 +0300/ title:Матч",
        }));
    }

    // Skipped when xmllint is not on the path; otherwise a nonzero exit fails the test with
    // xmllint's stderr as the message.
    void validAgainstTheDtd()
    {
        const QString xmllint = QStandardPaths::findExecutable("xmllint");
        if (xmllint.isEmpty())
            QSKIP("xmllint (libxml2-utils) is not installed");
        TTempProgramDir dir;
        QString error;
        QVERIFY(XmltvExport::WriteGuide(dir.FilePath("week.xml"), sampleWeek(), TExportOptions(), &error));
        dir.Write("xmltv-subset.dtd", XmltvDtdSubset);
        QProcess lint;
        lint.start(xmllint, {"--noout", "--dtdvalid", dir.FilePath("xmltv-subset.dtd"), dir.FilePath("week.xml")});
        QVERIFY(lint.waitForFinished(30000));
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
    }

    void unwritablePlace()
    {
        TTempProgramDir dir;
        QString error;
        // The parent folder does not exist, so the write must fail, and the error must name the
        // path.
        QVERIFY(!XmltvExport::WriteGuide(dir.FilePath("missing/w.xml"), sampleWeek(), TExportOptions(), &error));
        QVERIFY2(error.contains("missing/w.xml"), qPrintable(error));
    }
};

int main(int argc, char **argv)
{
    // Set before the application object and before any test, so the local-zone test sees Berlin's
    // offsets.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    TestXmltvExport test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xmltvexport.moc"
