// The command line: every option the program knows, and anything else refused
// with the usage and a non-zero exit before a window or a file is made.
#include "common/ProductHome.h"
#include "common/TTextTable.h"
#include "skarvel/app/TSkarvelApp.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QtTest>

using TAction = TCommandLine::TAction;
// Lets TAction serve as a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(TCommandLine::TAction)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // English texts by default, so the English error substrings in reads_data match.
    void initTestCase() { TTextTable::SetLanguageOffset(TTextTable::English); }

    void reads_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<TAction>("action");
        QTest::addColumn<QString>("error");
        // Each row is the arguments after the program name, the expected action, and a substring
        // of the error; an empty substring matches any error text, since contains("") is true.
        QTest::newRow("nothing") << QStringList{} << TAction::Window << "";
        // Qt's own options are let through to the window rather than refused.
        QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen", "-reverse"} << TAction::Window << "";
        QTest::newRow("import") << QStringList{"--import", "g.xml", "--replace", "--time-zone", "UTC"} << TAction::Import
                                << "";
        // Both the "=" form and a separate value are accepted for an option's value.
        QTest::newRow("import=") << QStringList{"--import=g.xml", "--day-start", "6"} << TAction::Import << "";
        QTest::newRow("help") << QStringList{"--help"} << TAction::Help << "";
        QTest::newRow("-h") << QStringList{"-h"} << TAction::Help << "";
        // --help wins even over an otherwise valid import.
        QTest::newRow("help wins") << QStringList{"--import", "g.xml", "--help"} << TAction::Help << "";
        QTest::newRow("version") << QStringList{"--version"} << TAction::Version << "";
        QTest::newRow("-v") << QStringList{"-v"} << TAction::Version << "";
        QTest::newRow("misspelt") << QStringList{"--improt", "x"} << TAction::Error << "unknown option: --improt";
        QTest::newRow("unknown short") << QStringList{"-x"} << TAction::Error << "unknown option: -x";
        QTest::newRow("no value") << QStringList{"--import"} << TAction::Error << "needs a value: --import";
        QTest::newRow("a bare file") << QStringList{"guide.xml"} << TAction::Error << "unexpected argument: guide.xml";
        // Options that depend on another are refused when it is absent.
        QTest::newRow("import's option alone") << QStringList{"--replace"} << TAction::Error
                                               << "--replace is used only with --import";
        QTest::newRow("a guide option alone") << QStringList{"--every", "6"} << TAction::Error
                                              << "--every is used only with --add-guide or --refresh";
    }
    void reads()
    {
        QFETCH(QStringList, args);
        QFETCH(TAction, action);
        QFETCH(QString, error);
        // The program name is prepended as the first argument, as the real command line has it.
        const TCommandLine command = ParseCommandLine(QStringList{"skarvel"} + args);
        QCOMPARE(command.action, action);
        QVERIFY2(command.error.contains(error), qPrintable(command.error));
    }

    void usageHasALineForEveryOptionInBothLanguages()
    {
        // In each language, every option's last name must appear after "--". The count of lines
        // starting "\n  -" must equal the number of options, and Cyrillic letters may appear only
        // in the Russian text.
        for (int language : {TTextTable::English, TTextTable::Russian}) {
            TTextTable::SetLanguageOffset(language);
            const QString usage = UsageText();
            for (const TCommandOption &row : CommandOptions())
                QVERIFY2(usage.contains("--" + row.names.last()), qPrintable(row.names.last()));
            QCOMPARE(usage.count("\n  -"), int(CommandOptions().size()));
            QCOMPARE(usage.contains(QRegularExpression("[А-Яа-я]")), language == TTextTable::Russian);
        }
        // English is restored so tests that run later still match their English strings.
        TTextTable::SetLanguageOffset(TTextTable::English);
    }

    void theTerminalHearsTheStoredLanguage()
    {
        const QString program = qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR") + "/skarvel";
        QVERIFY2(QFile::exists(program), "the skarvel program must be built");
        // The settings are reset before the stored language is written, and again right after the
        // process ends and before any check, so a failed check cannot leave the Russian setting
        // for later tests.
        ResetSettingsFile();
        WriteSetting("Main", "Lang", "rus");
        QProcess p;
        p.start(program, {"--improt"});
        QVERIFY(p.waitForFinished(20000));
        ResetSettingsFile();
        // An unknown option exits with 1, and the error and usage are printed in the stored
        // language's wording.
        QCOMPARE(p.exitCode(), 1);
        const QString stdErr = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(stdErr.contains("неизвестный параметр: --improt"), qPrintable(stdErr));
        QVERIFY2(stdErr.contains("Запуск: skarvel"), qPrintable(stdErr));
    }

    // The program itself: the answer on the terminal, no window, nothing written.
    void theProgramAnswersOnTheTerminal_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("misspelt") << QStringList{"--improt", "x"} << 1 << "" << "unknown option: --improt";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "skarvel " + ProductHome::Version() + "\n" << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--version" << "";
    }
    void theProgramAnswersOnTheTerminal()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString program = qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR") + "/skarvel";
        QVERIFY2(QFile::exists(program), "the skarvel program must be built");
        // The program runs with an empty temporary directory as its working directory; the last
        // check demands it is still empty, so nothing was written.
        TTempProgramDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.Path());
        p.start(program, args);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        // Every failing run must also print the usage on stderr.
        if (exitCode != 0)
            QVERIFY2(stdErr.contains("Usage: skarvel"), qPrintable(stdErr));
        QCOMPARE(QDir(dir.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

// No GUI application is needed: parsing and the subprocess checks open no window.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
