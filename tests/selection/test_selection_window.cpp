// Selecting programmes in the real window: presses on real line positions of
// the day views and selection lists, files checked byte for byte.
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "skarvel/listings/TSelectionMarking.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/WindowPanels.h"
#include "tests/selection/MarkingWindow.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>
#include <memory>

namespace {

// English dialog texts, compared whole against the list TDialogs records.
const QString kDelete = QStringLiteral("Delete");
const QString kFromList = QStringLiteral("From The List Of Selected Channels?");
const QString kExists = QStringLiteral("This Record Already Exists In The Selected List");

using TWindow = TMarkingWindow;

template <typename View>
QPoint pointOfLine(View *view, int line)
{
    const QTextBlock block = view->document()->findBlockByNumber(line);
    // The cursor rectangle marks the block's start; 3 pixels to the right move the press off the
    // caret position and onto the first character.
    return view->cursorRect(QTextCursor(block)).center() + QPoint(3, 0);
}

template <typename View>
void press(View *view, int line, Qt::MouseButton button)
{
    // Only a press is sent, with no release; the tests expect the views to act on the press.
    QTest::mousePress(view->viewport(), button, Qt::NoModifier, pointOfLine(view, line));
}

QString highlighted(const QTextEdit *view)
{
    // selectedText separates blocks with U+2029, which is turned into \n so expectations read as
    // plain lines.
    return view->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace

class TestSelectionWindow : public QObject
{
    Q_OBJECT

private slots:
    void leftPressHighlightsTheWholeEntry_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        // A note belongs to the timed line above it, so pressing either line highlights both.
        QTest::newRow("timed line with a note below") << 2 << "06:00 Утро\nописание утра";
        QTest::newRow("note: the entry above") << 3 << "06:00 Утро\nописание утра";
        QTest::newRow("one-line entry") << 4 << "20:00 Новости";
        QTest::newRow("last line") << 6 << "00:30 Ночной эфир";
        QTest::newRow("channel name: nothing") << 0 << "";
        QTest::newRow("empty line: nothing") << 1 << "";
    }
    void leftPressHighlightsTheWholeEntry()
    {
        TWindow w;
        w.Open();
        QTextEdit *view = w.DayView(0);
        press(view, 5, Qt::LeftButton);
        QCOMPARE(highlighted(view), QString("21:00 Фильм"));
        QFETCH(int, line);
        press(view, line, Qt::LeftButton);
        QTEST(highlighted(view), "expected");
        QVERIFY(TDialogs::Shown().isEmpty());
        // Visible also while another window has the focus.
        QCOMPARE(view->palette().color(QPalette::Inactive, QPalette::Highlight),
                 view->palette().color(QPalette::Active, QPalette::Highlight));
    }

    void rightPressAddsBoldAndRefusesTheSecondTime()
    {
        TWindow w;
        w.Dir().WriteLines("05012004/selpn", {"19:00 Раньше - Канал 2", "21:00 Позже - Канал 2"});
        w.Open();
        QTextEdit *view = w.DayView(0);
        // A left press highlights and a right press adds. The new line goes between the other
        // channel's 19:00 and 21:00 lines, both in the file and in RichEdit9, and the day view
        // line turns bold.
        press(view, 4, Qt::LeftButton);
        press(view, 4, Qt::RightButton);
        QVERIFY(TDialogs::Shown().isEmpty());
        const QByteArray expected =
            Cp1251Lines({"19:00 Раньше - Канал 2", "20:00 Новости - Канал 1", "21:00 Позже - Канал 2"});
        QCOMPARE(w.Dir().Read("05012004/selpn"), expected);
        QCOMPARE(w.form->Panel2->RichEdit9->toPlainText(),
                 QString("19:00 Раньше - Канал 2\n20:00 Новости - Канал 1\n21:00 Позже - Канал 2"));
        QTextCursor inside(view->document()->findBlockByNumber(4));
        inside.movePosition(QTextCursor::Right);
        QCOMPARE(inside.charFormat().fontWeight(), int(QFont::Bold));

        // A second right press is refused with the exists message, and the file stays as it was.
        press(view, 4, Qt::RightButton);
        QCOMPARE(TDialogs::Shown(), QStringList{kExists});
        QCOMPARE(w.Dir().Read("05012004/selpn"), expected);
    }

    // A selection the day's file could not take is not shown as one, and the
    // next try is tried again rather than refused as already selected.
    void failedWriteLeavesNoMark()
    {
        TWindow w;
        w.Open();
        QDir().mkpath(w.Dir().FilePath("05012004/selpn"));   // a folder where the file goes
        QTextEdit *view = w.DayView(0);
        press(view, 4, Qt::LeftButton);
        press(view, 4, Qt::RightButton);
        // Exactly one message is shown; it names the path and opens with the failure text. The
        // line keeps normal weight and the list view stays empty.
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown()[0].contains("05012004/selpn"), qPrintable(TDialogs::Shown()[0]));
        QVERIFY2(TDialogs::Shown()[0].startsWith("The programme was not added"), qPrintable(TDialogs::Shown()[0]));
        QTextCursor inside(view->document()->findBlockByNumber(4));
        inside.movePosition(QTextCursor::Right);
        QCOMPARE(inside.charFormat().fontWeight(), int(QFont::Normal));
        QCOMPARE(w.form->Panel2->RichEdit9->toPlainText(), QString());

        // With the folder gone, the same right press writes the file and marks the line, with no
        // new highlight needed.
        QDir().rmdir(w.Dir().FilePath("05012004/selpn"));
        TDialogs::ClearShown();
        press(view, 4, Qt::RightButton);
        QCOMPARE(TDialogs::Shown(), QStringList());
        QCOMPARE(w.Dir().Read("05012004/selpn"), Cp1251Lines({"20:00 Новости - Канал 1"}));
        inside = QTextCursor(view->document()->findBlockByNumber(4));
        inside.movePosition(QTextCursor::Right);
        QCOMPARE(inside.charFormat().fontWeight(), int(QFont::Bold));
    }

    void highlightOverTwoProgrammesMakesTwoLines()
    {
        TWindow w;
        w.Open();
        QTextEdit *view = w.DayView(0);
        press(view, 4, Qt::LeftButton);
        QTextCursor end(view->document()->findBlockByNumber(5));
        end.movePosition(QTextCursor::EndOfBlock);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          view->cursorRect(end).center() + QPoint(1, 0));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                            view->cursorRect(end).center() + QPoint(1, 0));
        QCOMPARE(highlighted(view), QString("20:00 Новости\n21:00 Фильм"));
        // The right press uses the highlight as it stands, not the pressed line. Each highlighted
        // line becomes a file line, and only the last gets the channel.
        press(view, 5, Qt::RightButton);
        QCOMPARE(w.Dir().Read("05012004/selpn"), Cp1251Lines({"20:00 Новости", "21:00 Фильм - Канал 1"}));
    }

    void refusedWhenInsideALongerLineCaseless()
    {
        TWindow w;
        // The file already holds the entry inside a longer line in another case, so the addition
        // is refused and the file is kept byte for byte.
        const QByteArray before = Cp1251Lines({"Смотреть 20:00 НОВОСТИ - канал 1 обязательно"});
        w.Dir().Write("05012004/selpn", before);
        w.Open();
        QTextEdit *view = w.DayView(0);
        press(view, 4, Qt::LeftButton);
        press(view, 4, Qt::RightButton);
        QCOMPARE(TDialogs::Shown(), QStringList{kExists});
        QCOMPARE(w.Dir().Read("05012004/selpn"), before);
    }

    void afterMidnightGoesToTheNextDay_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("file");
        QTest::newRow("Wednesday to Thursday") << 2 << 3 << "05012004/selcht";
        QTest::newRow("Sunday to next Monday") << 6 << 7 << "05012004/selsledpn";
    }
    void afterMidnightGoesToTheNextDay()
    {
        QFETCH(int, day);
        QFETCH(int, target);
        QFETCH(QString, file);
        TWindow w;
        w.Open();
        QTextEdit *view = w.DayView(day);
        press(view, 6, Qt::LeftButton);
        press(view, 6, Qt::RightButton);
        QVERIFY(TDialogs::Shown().isEmpty());
        QCOMPARE(w.Dir().Read(file), Cp1251Lines({"00:30 Ночной эфир - Канал 1"}));
        // No file is created for the day shown; the suffix list maps day indexes to file names.
        QVERIFY(!QFile::exists(w.Dir().FilePath(QStringLiteral("05012004/sel") +
                                               QStringList{"pn", "vt", "sr", "cht", "pt", "sb", "vs"}[day])));
        QCOMPARE(w.form->Panel2->SelectionViews[target]->toPlainText(), QString("00:30 Ночной эфир - Канал 1"));
    }

    void endTimeOption()
    {
        TWindow w;
        w.Open();
        QVERIFY(w.form->Panel2->CheckBox5);
        QVERIFY(!w.form->Panel2->CheckBox5->isChecked());
        // Ticking CheckBox5 gives 20:00 Новости the end time 21:00, taken from the next view line.
        w.form->Panel2->CheckBox5->setChecked(true);
        QTextEdit *view = w.DayView(0);
        press(view, 4, Qt::LeftButton);
        press(view, 4, Qt::RightButton);
        // The line after "06:00 Утро" has no time: no end time, and the
        // highlighted note makes a second line.
        press(view, 2, Qt::LeftButton);
        press(view, 2, Qt::RightButton);
        QVERIFY(TDialogs::Shown().isEmpty());
        // Lines stay in time order, so the 06:00 entry, added later, is written before 20:00.
        QCOMPARE(w.Dir().Read("05012004/selpn"),
                 Cp1251Lines({"06:00 Утро", "описание утра - Канал 1", "20:00 - 21:00 20:00 Новости - Канал 1"}));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("selectLine");
        QTest::addColumn<QString>("message");
        // -1 leaves nothing highlighted, and 3 highlights the untimed note line in full.
        QTest::newRow("nothing highlighted") << -1
                                             << "At First Select A Program\nYou Want To Put In The Selected List";
        QTest::newRow("no leading time") << 3 << "Cannot Put It In The Selected List";
    }
    void refusals()
    {
        QFETCH(int, selectLine);
        TWindow w;
        w.Open();
        QTextEdit *view = w.DayView(0);
        if (selectLine >= 0) {
            QTextCursor c(view->document()->findBlockByNumber(selectLine));
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            view->setTextCursor(c);
        }
        press(view, 4, Qt::RightButton);
        QFETCH(QString, message);
        QCOMPARE(TDialogs::Shown(), QStringList{message});
        QVERIFY(!QFile::exists(w.Dir().FilePath("05012004/selpn")));
    }

    void removal_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("leftButton");
        QTest::addColumn<QStringList>("after");
        const QString a = "19:00 А - Канал 1", b = "20:00 Б - Канал 1", c = "21:00 В - Канал 1";
        QTest::newRow("left press, Yes") << true << true << QStringList{a, c};
        QTest::newRow("left press, No") << false << true << QStringList{a, b, c};
        QTest::newRow("right press asks for the caret's line") << true << false << QStringList{a, c};
    }
    void removal()
    {
        QFETCH(bool, yes);
        QFETCH(bool, leftButton);
        TWindow w;
        // Raw single-byte text with bare line feeds, so the check below finds the file rewritten
        // even when the answer is No.
        w.Dir().Write("05012004/selpn", "19:00 \xc0 - \xca\xe0\xed\xe0\xeb 1\n20:00 \xc1 - \xca\xe0\xed\xe0\xeb 1\n"
                                      "21:00 \xc2 - \xca\xe0\xed\xe0\xeb 1");
        w.Open();
        QPlainTextEdit *view = w.SelectionView(0);
        QVERIFY(view->isVisible());
        if (!leftButton)
            view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(1)));
        TDialogs::QueueAnswer(yes);
        press(view, leftButton ? 1 : 2, leftButton ? Qt::LeftButton : Qt::RightButton);
        QCOMPARE(TDialogs::Shown(), QStringList{kDelete + "\n\"20:00 Б - Канал 1\"\n" + kFromList});
        QFETCH(QStringList, after);
        // Written whole in both cases, with CR LF.
        QCOMPARE(w.Dir().Read("05012004/selpn"), Cp1251Lines(after));
        QCOMPARE(view->toPlainText(), after.join('\n'));
    }

    void emptyListAsksAndWritesAnEmptyFile_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        // The question quotes an empty line, in the window's language.
        QTest::newRow("English, Yes") << "eng" << true << "Delete\n\"\"\nFrom The List Of Selected Channels?";
        QTest::newRow("Russian, No") << "rus" << false << "Удалить\n\"\"\nиз списка отобранных передач?";
    }
    void emptyListAsksAndWritesAnEmptyFile()
    {
        QFETCH(QString, lang);
        QFETCH(bool, yes);
        TWindow w(lang);
        w.Open();
        QPlainTextEdit *view = w.SelectionView(7);
        QVERIFY(view->isVisible());
        TDialogs::QueueAnswer(yes);
        // Pressing the empty next-Monday list still asks. With either answer the file ends up
        // existing and empty.
        press(view, 0, Qt::LeftButton);
        QTEST(TDialogs::Shown().value(0), "question");
        QVERIFY(QFile::exists(w.Dir().FilePath("05012004/selsledpn")));
        QCOMPARE(w.Dir().Read("05012004/selsledpn"), QByteArray());
    }

    void unwritableFileIsReportedAndTheListStaysAsTheFile()
    {
        TWindow w;
        w.Open();
        // A folder in the Monday file's place makes the write fail. The message names it, and
        // RichEdit9 stays empty like the file.
        QVERIFY(QDir().mkpath(w.Dir().FilePath("05012004/selpn")));
        QTextEdit *view = w.DayView(0);
        press(view, 4, Qt::LeftButton);
        press(view, 4, Qt::RightButton);
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown().first().contains("05012004/selpn"), qPrintable(TDialogs::Shown().first()));
        QCOMPARE(w.form->Panel2->RichEdit9->toPlainText(), QString());
    }

    void keyboardGivesTheSameSteps()
    {
        TWindow w;
        w.Open();
        QTextEdit *view = w.DayView(0);
        view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(5)));
        // Space highlights the entry at the caret, Insert adds it, and Delete in the selection
        // list removes it after a Yes.
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(highlighted(view), QString("21:00 Фильм"));
        QTest::keyClick(view, Qt::Key_Insert);
        QCOMPARE(w.Dir().Read("05012004/selpn"), Cp1251Lines({"21:00 Фильм - Канал 1"}));
        QPlainTextEdit *list = w.SelectionView(0);
        TDialogs::QueueAnswer(true);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(w.Dir().Read("05012004/selpn"), QByteArray());
    }

    // The keyboard's context menu offers the same steps, named with their keys,
    // and the views say how to mark in their tooltips.
    void contextMenuGivesTheSameSteps()
    {
        TWindow w;
        w.Open();
        QTextEdit *view = w.DayView(0);
        QVERIFY(view->toolTip().contains("Insert"));
        view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(4)));
        // The test owns the returned menu through unique_ptr. The day view's menu holds Space and
        // Insert actions, and the list's menu holds one Delete action.
        std::unique_ptr<QMenu> menu(w.form->Panel2->Marking().MakeContextMenu(view));
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->shortcut(), QKeySequence(Qt::Key_Space));
        QCOMPARE(actions[1]->shortcut(), QKeySequence(Qt::Key_Insert));
        actions[0]->trigger();
        QCOMPARE(highlighted(view), QString("20:00 Новости"));
        actions[1]->trigger();
        QCOMPARE(w.Dir().Read("05012004/selpn"), Cp1251Lines({"20:00 Новости - Канал 1"}));

        QPlainTextEdit *list = w.SelectionView(0);
        QVERIFY(list->toolTip().contains("Delete"));
        std::unique_ptr<QMenu> listMenu(w.form->Panel2->Marking().MakeContextMenu(list));
        QVERIFY(listMenu);
        QCOMPARE(listMenu->actions().size(), 1);
        QCOMPARE(listMenu->actions()[0]->shortcut(), QKeySequence(Qt::Key_Delete));
        TDialogs::QueueAnswer(true);
        listMenu->actions()[0]->trigger();
        QCOMPARE(w.Dir().Read("05012004/selpn"), QByteArray());

        // The Menu key opens it on the view; a right press keeps adding instead.
        QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view, &byKey);
        // QTRY keeps processing events until a menu is the active popup. The menu is then closed
        // so it does not outlive the test.
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        QApplication::activePopupWidget()->close();
    }
};

int main(int argc, char **argv)
{
    // The offscreen platform is set before QApplication is built, so the real window can be shown
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestSelectionWindow t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_selection_window.moc"
