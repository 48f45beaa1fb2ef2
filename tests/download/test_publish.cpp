// skarvel-publish run as the user runs it, on small XMLTV files.
#include "common/TextFile.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray Cp1251Text(const QString &text)
{
    return TextFile::Encode(text);
}

// Each line is encoded and followed by CR LF, the last one included.
QByteArray Lines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += TextFile::Encode(l) + "\r\n";
    return out;
}

// Two channels with names and programmes across three weeks: one.ru has a multi-line description,
// a programme after midnight and one in the following week, "silent.ru" has no programmes, and
// "two" has no channel element at all.
const char *const weekFixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tv SYSTEM "xmltv.dtd">
<tv generator-info-name="test">
  <channel id="one.ru"><display-name lang="ru">Первый</display-name><display-name lang="en">First</display-name></channel>
  <channel id="silent.ru"><display-name>Тишина</display-name></channel>
  <programme start="20261214063000 +0300" stop="20261214090000 +0300" channel="one.ru">
    <title lang="ru">Утро</title><title lang="en">Morning</title>
    <desc>Новости
      и погода</desc>
    <category>news</category>
  </programme>
  <programme start="20261214233000 +0300" channel="one.ru"><title>Поздний фильм</title></programme>
  <programme start="20261215013000 +0300" channel="one.ru"><title>Ночной эфир</title><desc>7.30 — не время</desc></programme>
  <programme start="20261215060000 +0300" channel="one.ru"><title>Вторник</title></programme>
  <programme start="20261220230000 +0300" channel="one.ru"><title>Воскресенье</title></programme>
  <programme start="20261221070000 +0300" channel="one.ru"><title>Новая неделя</title></programme>
  <programme start="20261214050000 +0300" channel="two"><title>Ранний</title></programme>
</tv>
)";

} // namespace

class TestPublish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesWeeksAndDayBlocks();
    void timeZones_data();
    void timeZones();
    void namesAreMadeSafe();
    void brokenFiles_data();
    void brokenFiles();
    void badOptions_data();
    void badOptions();

private:
    TProgramRun Run(const QByteArray &xml, const QStringList &options);
    QString program_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestPublish::initTestCase()
{
    // The program to run is named by the SKARVEL_PUBLISH environment variable.
    program_ = qEnvironmentVariable("SKARVEL_PUBLISH");
    QVERIFY2(QFile::exists(program_), "SKARVEL_PUBLISH must name the built skarvel-publish");
}

TProgramRun TestPublish::Run(const QByteArray &xml, const QStringList &options)
{
    // Each run gets a fresh temporary directory that replaces the previous one, so ReadOut always
    // reads the output of the last Run.
    dir_ = std::make_unique<QTemporaryDir>();
    QFile in(dir_->filePath(QStringLiteral("in.xml")));
    if (!in.open(QIODevice::WriteOnly) || in.write(xml) != xml.size())
        qFatal("cannot write the fixture");
    in.close();
    // The input file and the output directory follow the options.
    return RunProgram(program_, options + QStringList{in.fileName(), dir_->filePath(QStringLiteral("out"))});
}

static QByteArray ReadOut(QTemporaryDir *dir, const QString &rel)
{
    QFile f(dir->filePath(QStringLiteral("out/") + rel));
    // "<missing>" makes an absent file show in a failed comparison instead of reading as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void TestPublish::writesWeeksAndDayBlocks()
{
    const TProgramRun r = Run(weekFixture, {QStringLiteral("--time-zone"), QStringLiteral("+03:00"), QStringLiteral("--day-start"), QStringLiteral("6")});
    QCOMPARE(r.exitCode, 0);
    // Three weeks, and two channels: one.ru and two, while silent.ru without programmes is not
    // counted.
    QCOMPARE(r.out.trimmed(), QStringLiteral("Wrote 3 weeks, 2 channels, 7 programmes into ") + dir_->filePath(QStringLiteral("out")));
    // The 05:00 programme of Monday belongs to Sunday's broadcast day, a week earlier.
    QCOMPARE(ReadOut(dir_.get(), "datas.dat"), QByteArray("21.12.2026\r\n14.12.2026\r\n07.12.2026\r\n"));
    QCOMPARE(ReadOut(dir_.get(), "14122026/data.dat"), QByteArray("14.12.2026"));
    // A channel with display names is offered under the first of them, its file named after its
    // id.
    QCOMPARE(ReadOut(dir_.get(), "14122026/files.dat"), Cp1251Text(QStringLiteral("Первый:one.ru.txt:")));
    // A channel without a channel element is offered under its id.
    QCOMPARE(ReadOut(dir_.get(), "07122026/files.dat"), QByteArray("two:two.txt:"));
    // After the name and the week's date range, each of the seven broadcast days opens with an
    // empty line. The 01:30 Tuesday programme falls before the 6 o'clock day start and stays with
    // Monday; the description's line break becomes one space; a description that begins like a
    // time, "7.30", is indented by two spaces.
    QCOMPARE(ReadOut(dir_.get(), "14122026/one.ru.txt"),
             Lines({"Первый", "  14.12.2026 - 20.12.2026",
                    "", "06:30 Утро", "Новости и погода", "23:30 Поздний фильм", "01:30 Ночной эфир", "  7.30 — не время",
                    "", "06:00 Вторник", "", "", "", "", "", "23:00 Воскресенье"}));
    QCOMPARE(ReadOut(dir_.get(), "21122026/one.ru.txt"),
             Lines({"Первый", "  21.12.2026 - 27.12.2026", "", "07:00 Новая неделя", "", "", "", "", "", ""}));
    // Monday's 05:00 programme comes after the seventh empty line, in Sunday's block.
    QCOMPARE(ReadOut(dir_.get(), "07122026/two.txt"),
             Lines({"two", "  07.12.2026 - 13.12.2026", "", "", "", "", "", "", "", "05:00 Ранний"}));
}

void TestPublish::timeZones_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QByteArray>("firstLine");
    // Start times are shown in the zone given by -z, which takes ±HH:MM, a zone name, UTC or
    // ±HHMM.
    QTest::newRow("UTC to +03:00") << "20261214193000 +0000" << "+03:00" << QByteArray("22:30 X");
    QTest::newRow("UTC to Europe/Moscow") << "20261214193000 +0000" << "Europe/Moscow" << QByteArray("22:30 X");
    QTest::newRow("+0300 to UTC") << "20261214193000 +0300" << "UTC" << QByteArray("16:30 X");
    QTest::newRow("+0200 to -0500") << "20261214193000 +0200" << "-0500" << QByteArray("12:30 X");
    // A start without an offset is read as UTC: 19:30 UTC is 20:30 at +01:00.
    QTest::newRow("no offset is UTC") << "20261214193000" << "+01:00" << QByteArray("20:30 X");
    // A start with minutes only and no seconds is accepted.
    QTest::newRow("minutes only") << "202612141930 +0000" << "UTC" << QByteArray("19:30 X");
}

void TestPublish::timeZones()
{
    QFETCH(QString, start);
    QFETCH(QString, zone);
    QFETCH(QByteArray, firstLine);
    const QByteArray xml = "<tv><programme start=\"" + start.toLatin1() + "\" channel=\"c\"><title>X</title></programme></tv>";
    const TProgramRun r = Run(xml, {QStringLiteral("-z"), zone, QStringLiteral("-d"), QStringLiteral("5")});
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = ReadOut(dir_.get(), "14122026/c.txt").split('\n');
    // Eleven pieces: the name, the date range, seven day lines and one programme, each ended by CR
    // LF, and the empty rest after the last line end.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.at(3), firstLine + '\r');
}

void TestPublish::namesAreMadeSafe()
{
    const QByteArray xml = R"(<tv>
      <channel id="../Первый/канал"><display-name>Канал: Łódź ☃ 😀</display-name></channel>
      <channel id="../первый/канал"><display-name>Второй</display-name></channel>
      <channel id="..."><display-name>Точки</display-name></channel>
      <programme start="20261214100000 +0000" channel="../Первый/канал"><title>Straße &amp; Œuvre</title></programme>
      <programme start="20261214100000 +0000" channel="../первый/канал"><title>B</title></programme>
      <programme start="20261214100000 +0000" channel="..."><title>C</title></programme>
    </tv>)";
    const TProgramRun r = Run(xml, {QStringLiteral("-z"), QStringLiteral("UTC")});
    QCOMPARE(r.exitCode, 0);
    // Ids that are no plain names get a readable name and a digest of the
    // exact id: the two that differ in case only get two files.
    const QString offers = TextFile::Decode(ReadOut(dir_.get(), "14122026/files.dat"));
    // The colon in the display name becomes "-", Ł, ó and ź become L, o and z, and the snowman and
    // the emoji become "?"; id-based file names are a readable part plus 16 hex digits.
    static const QRegularExpression shape(QStringLiteral(
        "^Канал- Lodz \\? \\?:(pervyy_kanal_[0-9a-f]{16}\\.txt):Второй:(pervyy_kanal_[0-9a-f]{16}\\.txt):"
        "Точки:channel_[0-9a-f]{16}\\.txt:$"));
    const QRegularExpressionMatch m = shape.match(offers);
    QVERIFY2(m.hasMatch(), qPrintable(offers));
    QVERIFY(m.captured(1) != m.captured(2));
    // ß becomes ss, Œ becomes OE, and the &amp; entity comes out as &.
    QCOMPARE(ReadOut(dir_.get(), "14122026/" + m.captured(1)).split('\n').at(3), Cp1251Text(QStringLiteral("10:00 Strasse & OEuvre\r")));
    // The run reports how many characters Windows-1251 could not take and shows the characters
    // themselves.
    QVERIFY2(r.out.contains(QLatin1String("12 characters outside Windows-1251")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("☃")));
}

void TestPublish::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("unclosed element") << QByteArray("<tv>\n<programme start=\"20261214100000\" channel=\"c\"><title>X</title>\n</tv>")
                                      << "3:";
    QTest::newRow("not xmltv") << QByteArray("<html><body/></html>") << "not <tv>";
    QTest::newRow("bad start") << QByteArray("<tv><programme start=\"tomorrow\" channel=\"c\"/></tv>") << "start time";
    QTest::newRow("impossible date") << QByteArray("<tv><programme start=\"20261314100000\" channel=\"c\"/></tv>") << "start time";
    QTest::newRow("no channel") << QByteArray("<tv><programme start=\"20261214100000\"/></tv>") << "without a channel";
    QTest::newRow("no programmes") << QByteArray("<tv><channel id=\"c\"/></tv>") << "no <programme>";
    // An empty input is reported with the name of the input file.
    QTest::newRow("empty") << QByteArray() << "in.xml";
}

void TestPublish::brokenFiles()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    const TProgramRun r = Run(xml, {QStringLiteral("-z"), QStringLiteral("UTC")});
    // A broken input exits with 2 and leaves no output directory.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("out"))));
}

void TestPublish::badOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("unknown zone") << QStringList{"-z", "Mars/Olympus"};
    // The day start must be an hour below 24.
    QTest::newRow("day start 24") << QStringList{"-d", "24"};
    QTest::newRow("day start text") << QStringList{"-d", "six"};
}

void TestPublish::badOptions()
{
    QFETCH(QStringList, options);
    const TProgramRun r = Run(weekFixture, options);
    // Bad options exit with 1, apart from the 2 for broken input, with a message on the error
    // stream.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!r.err.isEmpty());
}

QTEST_MAIN(TestPublish)
#include "test_publish.moc"
