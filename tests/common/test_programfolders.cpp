// Where the programs keep their data: a portable folder as it always was, an
// installed program in the user's data folder, created private, with the
// files the user may edit copied in once.
#include "common/ProgramFolders.h"
#include "tests/support/TestSupport.h"

#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the permission bits of path, setuid, setgid and sticky included, by masking st_mode with
// 07777, or -1 when stat fails, so a folder that was never made cannot compare equal to 0700.
int Mode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Each test resolves a layout from an install tree it makes under work_, then checks the programs,
// data, shipped and modules folders that ProgramFolders gives for it.
class TestProgramFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir work_;

    // An install tree as "cmake --install" makes it: bin beside share/skarvel and lib/skarvel.
    QString MakeInstall(const QString &name) const
    {
        // Each caller names its own tree, so install trees of different tests and data rows never
        // share files, although the data folder under XDG_DATA_HOME is shared by all of them.
        const QString root = work_.filePath(name);
        QDir().mkpath(root + "/bin");
        QDir().mkpath(root + "/share/skarvel/help");
        QDir().mkpath(root + "/lib/skarvel");
        // links and txt2jtv.ini are the files expected to be copied into the data folder, while
        // begin.wav and the help page are expected to stay only in the install; each file's
        // content, "shipped " plus its name, lets a test tell a copy from a user's edit.
        for (const char *file : {"links", "txt2jtv.ini", "begin.wav", "help/skarvel-en.html"}) {
            QFile f(root + "/share/skarvel/" + file);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray("shipped ") + file);
        }
        return root;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work_.isValid());
        // Set once for the whole run, it makes every installed layout put its data in
        // work_/data/skarvel and keeps the real user's data folder out of the tests.
        qputenv("XDG_DATA_HOME", work_.filePath("data").toUtf8());
    }

    void theLayoutFollowsTheMarker_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("portable");
        QTest::newRow("marker in a writable folder") << ProgramFolders::PortableMarker << false << true;
        // Without the marker the layout is the installed one.
        QTest::newRow("no marker") << "" << false << false;
        // The marker alone is not enough: a folder that cannot be written is treated as installed.
        QTest::newRow("marker in a read-only folder") << ProgramFolders::PortableMarker << true << false;
        // A folder holding dats.dat but no marker still counts as portable.
        QTest::newRow("a store from before the marker") << "dats.dat" << false << true;
    }
    void theLayoutFollowsTheMarker()
    {
        QFETCH(QString, marker);
        QFETCH(bool, readOnly);
        QFETCH(bool, portable);
        // Root ignores the permission bits, so the read-only row could not hold.
        if (readOnly && ::geteuid() == 0)
            QSKIP("root may write into any folder");
        // The row's tag names the install tree, so each row starts from a tree of its own.
        const QString root = MakeInstall(QTest::currentDataTag());
        const QString bin = root + "/bin";
        if (!marker.isEmpty()) {
            QFile f(bin + '/' + marker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Only owner read and execute are left, so the folder can be listed but not written.
        if (readOnly)
            QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner));
        // The second argument is the folder the program was started in; only the portable layout
        // takes its data from it.
        const ProgramFolders::TLayout layout = ProgramFolders::Resolve(bin, work_.filePath("started-in"));
        // Write permission comes back right after Resolve and before any QCOMPARE can return
        // early, so the temporary folder can still be removed.
        if (readOnly)
            QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(layout.portable, portable);
        // In either layout programs is the bin folder that was passed in.
        QCOMPARE(layout.programs, bin);
        if (portable) {
            // Everything where it always was: the data where the program was started.
            QCOMPARE(layout.data, work_.filePath("started-in"));
            QCOMPARE(layout.shipped, layout.data);
            QCOMPARE(layout.modules, bin);
        } else {
            QCOMPARE(layout.data, work_.filePath("data/skarvel"));
            QCOMPARE(layout.shipped, root + "/share/skarvel");
            QCOMPARE(layout.modules, root + "/lib/skarvel");
        }
    }

    void theDataFolderIsMadePrivateWithTheEditableDefaults()
    {
        const QString root = MakeInstall("fresh");
        // With no marker the layout is the installed one, so the start folder given here is not
        // used for data.
        const ProgramFolders::TLayout layout = ProgramFolders::Resolve(root + "/bin", root + "/bin");
        QVERIFY(!layout.portable);
        // The data folder is shared by every test, so it is removed first to make Prepare create
        // it anew.
        QDir(layout.data).removeRecursively();
        QString error;
        QVERIFY2(ProgramFolders::Prepare(layout, &error), qPrintable(error));
        // Mode compares the exact bits: 0700 means owner only, with no group or other access.
        QCOMPARE(Mode(layout.data), 0700);
        // Only the two editable defaults are copied; begin.wav and the help page stay in the
        // install.
        QCOMPARE(QDir(layout.data).entryList(QDir::Files), QStringList({"links", "txt2jtv.ini"}));
        QFile links(layout.data + "/links");
        QVERIFY(links.open(QIODevice::ReadOnly));
        QCOMPARE(links.readAll(), QByteArray("shipped links"));
        links.close();
        // The user may edit the copies, and a later start keeps what they made of them.
        QVERIFY(QFileInfo(layout.data + "/links").isWritable());
        QVERIFY(links.open(QIODevice::WriteOnly));
        links.write("mine");
        links.close();
        // One default removed and one edited: the next Prepare copies back the missing one and
        // leaves the edited one as it is.
        QFile::remove(layout.data + "/txt2jtv.ini");
        QVERIFY2(ProgramFolders::Prepare(layout, &error), qPrintable(error));
        QVERIFY(links.open(QIODevice::ReadOnly));
        QCOMPARE(links.readAll(), QByteArray("mine"));
        QVERIFY(QFile::exists(layout.data + "/txt2jtv.ini"));
    }

    void aPortableFolderIsLeftAsItIs()
    {
        TTempProgramDir dir;
        dir.Write(ProgramFolders::PortableMarker, "");
        const ProgramFolders::TLayout layout = ProgramFolders::Resolve(dir.Path(), dir.Path());
        QVERIFY(layout.portable);
        QString error;
        QVERIFY(ProgramFolders::Prepare(layout, &error));
        // Prepare adds nothing to a portable folder, so the marker stays its only entry.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({ProgramFolders::PortableMarker}));
        // ShippedFile answers from the layout given to SetCurrent, so each test that calls it sets
        // its own layout first.
        ProgramFolders::SetCurrent(layout);
        // In the portable layout the name comes back as given, still relative.
        QCOMPARE(ProgramFolders::ShippedFile("help/skarvel-en.html"), QString("help/skarvel-en.html"));
    }

    void aDataFolderThatCannotBeMadeIsSaid()
    {
        const QString root = MakeInstall("blocked");
        ProgramFolders::TLayout layout = ProgramFolders::Resolve(root + "/bin", root + "/bin");
        // A file where the folder should be.
        QFile blocker(work_.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A path below a regular file cannot be made as a folder, so Prepare must fail, and its
        // error must name that path.
        layout.data = work_.filePath("blocker/skarvel");
        QString error;
        QVERIFY(!ProgramFolders::Prepare(layout, &error));
        QVERIFY2(error.contains(layout.data), qPrintable(error));
    }

    void installedShippedFilesAreReadFromTheInstall()
    {
        const QString root = MakeInstall("shipped");
        const ProgramFolders::TLayout layout = ProgramFolders::Resolve(root + "/bin", root + "/bin");
        ProgramFolders::SetCurrent(layout);
        const QString help = ProgramFolders::ShippedFile("help/skarvel-en.html");
        // In the installed layout the shipped file is looked up under the install's share/skarvel.
        QCOMPARE(help, root + "/share/skarvel/help/skarvel-en.html");
        QVERIFY(QFile::exists(help));
    }
};

// Builds a main that runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestProgramFolders)
#include "test_programfolders.moc"
