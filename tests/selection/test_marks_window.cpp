// Marks in the real window: marked programmes shown whenever their day is
// shown, their accessible text, the day buttons' dates, and favourites added
// from the find field and taken back with the notice's undo.
#include "common/TClock.h"
#include "skarvel/listings/Favourites.h"
#include "skarvel/listings/TSelectionMarking.h"
#include "skarvel/settings/TFavouritesGroup.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/selection/MarkingWindow.h"
#include "tests/support/WindowPanels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// The rig's Monday, used to set the clock to before that day's 07:00 programme.
const QDate Monday(2004, 1, 5);

using TWindow = TMarkingWindow;

// A cursor at a block's start reports the format of the character before it. Moving one character
// right reads the line's first character, where bold marking shows.
int weightAt(const QTextEdit *view, int line)
{
    QTextCursor inside(view->document()->findBlockByNumber(line));
    inside.movePosition(QTextCursor::Right);
    return inside.charFormat().fontWeight();
}

} // namespace

class TestMarksWindow : public QObject
{
    Q_OBJECT

private slots:
    // Lines follow the rig's day view: 2 Утро, 3 its note, 4 Новости, 5 Фильм, 6 Ночной эфир. Each
    // row writes one day file of the week folder (selpn Monday, selvt Tuesday, selsr Wednesday,
    // selcht Thursday, selsledpn next Monday) and names the day shown.
    void markedWheneverTheDayIsShown_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<int>("day");
        QTest::addColumn<QList<int>>("marked");
        QTest::newRow("a programme of the day")
            << "selpn" << QStringList{"19:00 Раньше - Канал 2", "20:00 Новости - Канал 1"} << 0 << QList<int>{4};
        QTest::newRow("a note below")
            << "selvt" << QStringList{"06:00 Утро", "описание утра - Канал 1"} << 1 << QList<int>{2, 3};
        // An entry saved with an end time still marks its programme by the time and text after the
        // range.
        QTest::newRow("with end time")
            << "selsr" << QStringList{"21:00 - 00:30 21:00 Фильм - Канал 1"} << 2 << QList<int>{5};
        QTest::newRow("after midnight, in the next day's list")
            << "selcht" << QStringList{"00:30 Ночной эфир - Канал 1"} << 2 << QList<int>{6};
        QTest::newRow("the next day's own early programme is not it")
            << "selcht" << QStringList{"00:30 Ночной эфир - Канал 1"} << 3 << QList<int>{};
        // Sunday's after-midnight programme is kept in the next-Monday file.
        QTest::newRow("Sunday night, in the next-Monday list")
            << "selsledpn" << QStringList{"00:30 Ночной эфир - Канал 1"} << 6 << QList<int>{6};
        // The channel name must match whole, so Канал 10 does not mark a Канал 1 line.
        QTest::newRow("a longer channel name is another programme")
            << "selpn" << QStringList{"20:00 Новости - Канал 10"} << 0 << QList<int>{};
    }
    void markedWheneverTheDayIsShown()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, selection);
        QFETCH(int, day);
        QFETCH(QList<int>, marked);
        TWindow w;
        w.Dir().WriteLines("05012004/" + file, selection);
        w.Open();
        QTextEdit *view = w.DayView(day);
        QCOMPARE(w.MarkedLines(day), marked);
        for (int line : marked) {
            QCOMPARE(weightAt(view, line), int(QFont::Bold));
            QVERIFY(view->document()->findBlockByNumber(line).blockFormat().background().style() != Qt::NoBrush);
        }
        // Another channel and back: still marked.
        w.form->Panel2->TextListBox1->setCurrentRow(1);
        // Switching to Канал 2 leaves no marks on the day view. DayView selects Канал 1 again, and
        // the marks come back from the stored lists.
        w.form->Panel2->TextListBox1Click();
        QCOMPARE(w.MarkedLines(day), QList<int>());
        w.DayView(day);
        QCOMPARE(w.MarkedLines(day), marked);
    }

    void markAndUnmarkShowAtOnce()
    {
        TWindow w;
        w.Open();
        QTextEdit *view = w.DayView(0);
        QTextCursor caret(view->document()->findBlockByNumber(5));
        view->setTextCursor(caret);
        w.form->Panel2->Marking().HighlightProgramme(0);
        w.form->Panel2->Marking().AddHighlightedProgramme(0);
        QCOMPARE(w.MarkedLines(0), QList<int>{5});
        QCOMPARE(w.Dir().Read("05012004/selpn"), Cp1251Lines({"21:00 Фильм - Канал 1"}));

        // The queued Yes answers the removal's question. RemoveSelectedLine(0, 0) takes Monday's
        // first list line, and both the bold and the block background are cleared.
        TDialogs::QueueAnswer(true);
        w.form->Panel2->Marking().RemoveSelectedLine(0, 0);
        QCOMPARE(w.MarkedLines(0), QList<int>());
        QCOMPARE(weightAt(view, 5), int(QFont::Normal));
        QCOMPARE(view->document()->findBlockByNumber(5).blockFormat().background().style(), Qt::NoBrush);
    }

    // A marked line's description is the whole entry, its lines joined by a space, after a prefix
    // in the window's language. An unmarked line gives only its text.
    void markedLineAccessibleText_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("plain");
        QTest::newRow("English") << "eng" << "Marked: 06:00 Утро описание утра" << "21:00 Фильм";
        QTest::newRow("Russian") << "rus" << "Отмечена: 06:00 Утро описание утра" << "21:00 Фильм";
    }
    void markedLineAccessibleText()
    {
        QFETCH(QString, lang);
        TWindow w(lang);
        w.Dir().WriteLines("05012004/selpn", {"06:00 Утро", "описание утра - Канал 1"});
        w.Open();
        QTextEdit *view = w.DayView(0);
        view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(3)));
        QTEST(view->accessibleDescription(), "marked");
        view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(5)));
        QTEST(view->accessibleDescription(), "plain");
    }

    void dayButtonsNameTheirDates()
    {
        TWindow w;
        w.Open();
        // Button 2 is Wednesday, two days after 05.01.2004, and button 7 is the next Monday. The
        // tooltip doubles as the accessible description.
        QToolButton *wednesday = w.form->Panel2->DayButtons[2];
        QVERIFY2(wednesday->toolTip().endsWith("07.01.2004"), qPrintable(wednesday->toolTip()));
        QCOMPARE(wednesday->accessibleDescription(), wednesday->toolTip());
        QVERIFY(w.form->Panel2->DayButtons[7]->toolTip().endsWith("12.01.2004"));
    }

    void nowListShowsMarks()
    {
        TWindow w(QStringLiteral("eng"), QTime(19, 30));
        w.Dir().WriteLines("05012004/selpn", {"21:00 - 00:30 21:00 Фильм - Канал 1"});
        w.Open();
        w.form->Panel2->RxSpinEdit10->setValue(2);
        w.form->Panel2->FlatSpeedButton31->click();
        QTextEdit *now = w.form->Panel2->RichEdit17;
        QStringList bold;
        for (QTextBlock b = now->document()->begin(); b.isValid(); b = b.next()) {
            QTextCursor inside(b);
            inside.movePosition(QTextCursor::Right);
            if (inside.charFormat().fontWeight() == QFont::Bold)
                bold << b.text();
        }
        QCOMPARE(bold, QStringList{"21:00 21:00 Фильм - Канал 1"});
        now->setTextCursor(QTextCursor(now->document()->findBlockByNumber(1)));
        QCOMPARE(now->accessibleDescription(), QStringLiteral("Marked: 21:00 21:00 Фильм - Канал 1"));
        now->setTextCursor(QTextCursor(now->document()->findBlockByNumber(0)));
        QCOMPARE(now->accessibleDescription(), QStringLiteral("20:00 20:00 Новости - Канал 1"));
    }

    void markThisEveryWeekAndUndo()
    {
        TWindow w;
        // Tuesday already holds this entry, so the favourite marks only the other six days.
        w.Dir().WriteLines("05012004/selvt", {"20:00 Новости - Канал 1"});
        w.Open();
        TViewingPanel *panel = w.form->Panel2;
        QVERIFY(!panel->FavouriteButton->isEnabled());
        // The find field is typed key by key; the favourite button is enabled only once the field
        // holds text.
        for (QChar c : QStringLiteral("новости"))
            QTest::sendKeyEvent(QTest::Click, panel->SearchEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QVERIFY(panel->FavouriteButton->isEnabled());
        QCOMPARE(panel->FavouriteButton->accessibleName(), QStringLiteral("Mark this every week"));
        // The click saves the find text to favourites.dat, lists it in the favourites group and
        // marks the week. A notice bar with an undo button reports the marks.
        panel->FavouriteButton->click();

        QCOMPARE(w.Dir().Read("favourites.dat"), Cp1251Lines({"новости"}));
        QCOMPARE(w.form->Panel4->FavouritesGroup->FavouritesList->count(), 1);
        // Six days marked by the favourite; Tuesday's the user had marked.
        QTRY_VERIFY(panel->FavouritesBar->isVisible());
        QCOMPARE(panel->FavouritesNotice->text(), QStringLiteral("Favourites marked 6 programmes in the week 05.01.2004"));
        QVERIFY(panel->FavouritesUndoButton->isVisible());
        for (const char *code : {"pn", "sr", "cht", "pt", "sb", "vs"})
            QCOMPARE(w.Dir().Read("05012004/sel" + QLatin1String(code)), Cp1251Lines({"20:00 Новости - Канал 1"}));
        QCOMPARE(panel->RichEdit9->toPlainText(), QStringLiteral("20:00 Новости - Канал 1"));
        w.DayView(3);
        QCOMPARE(w.MarkedLines(3), QList<int>{4});

        // Undo removes only the six marks the favourite made. Thursday's file is emptied,
        // Tuesday's own mark stays, the shown selection list clears and no dialog asks.
        panel->FavouritesUndoButton->click();
        QCOMPARE(panel->FavouritesNotice->text(), QStringLiteral("The favourites' marks were removed: 6 programmes"));
        QVERIFY(!panel->FavouritesUndoButton->isVisible());
        QCOMPARE(w.MarkedLines(3), QList<int>());
        QCOMPARE(w.Dir().Read("05012004/selcht"), QByteArray());
        QCOMPARE(w.Dir().Read("05012004/selvt"), Cp1251Lines({"20:00 Новости - Канал 1"}));
        QCOMPARE(panel->RichEdit9->toPlainText(), QString());
        QVERIFY(TDialogs::Shown().isEmpty());
    }

    void aWeekArrivingIsMarked()
    {
        TWindow w;
        // A favourite written as phrase and channel separated by a bar marks nothing while the
        // window opens. The ChannelsReceived signal then marks the 21:00 Фильм of each of the
        // seven days, all after noon on Monday.
        w.Dir().WriteLines("favourites.dat", {"фильм|Канал 1"});
        w.Open();
        QCOMPARE(w.Dir().Read("05012004/selpn"), QByteArray());
        // The receiving panel's end of a download or an import.
        emit w.form->Panel6->ChannelsReceived();
        QCOMPARE(w.Dir().Read("05012004/selpn"), Cp1251Lines({"21:00 Фильм - Канал 1"}));
        QCOMPARE(w.form->Panel2->FavouritesNotice->text(),
                 QStringLiteral("Favourites marked 7 programmes in the week 05.01.2004"));
        // Told where the week arrived too.
        QCOMPARE(w.form->Panel6->Panel7->text(), QStringLiteral("Favourites marked 7 programmes in the week 05.01.2004"));
    }

    void aGuideOpenedIsMarked()
    {
        TWindow w;
        w.Dir().WriteLines("favourites.dat", {"сегодня"});
        w.Open();
        // A one-channel guide: its Monday 08:00 programme is before the rig's noon clock, and its
        // Tuesday 19:00 one is after it.
        w.Dir().Write("guide.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="ntv.ru"><display-name>НТВ</display-name></channel>
  <programme start="20040105080000 +0300" channel="ntv.ru"><title>Сегодня утром</title></programme>
  <programme start="20040106190000 +0300" channel="ntv.ru"><title>Сегодня</title></programme>
</tv>
)");
        TReceivingPanel *p = w.form->Panel6;
        // The guide's times are Moscow's, whatever zone this machine is in.
        p->GuideZoneBox->setEditText(QStringLiteral("+03:00"));
        p->GuideDayStartBox->setValue(6);
        // The queued path is what the file dialog returns. The guide is read while the test waits,
        // up to 20 seconds, for GuideRunning to turn false.
        TDialogs::QueueFile(true, w.Dir().FilePath("guide.xml"));
        p->OpenGuideButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!p->GuideRunning(), 20000);
        // Monday morning is past at noon; Tuesday evening is marked.
        QCOMPARE(w.Dir().Read("05012004/selpn"), QByteArray());
        // The mark is stored under the guide's display name НТВ, not under its channel id.
        QCOMPARE(w.Dir().Read("05012004/selvt"), Cp1251Lines({"19:00 Сегодня - НТВ"}));
        QCOMPARE(w.form->Panel2->FavouritesNotice->text(),
                 QStringLiteral("Favourites marked 1 programme in the week 05.01.2004"));
    }

    void favouritesGroupAddsAndMarks()
    {
        TWindow w(QStringLiteral("rus"));
        w.Open();
        TFavouritesGroup *group = w.form->Panel4->FavouritesGroup;
        // The group lists a favourite as phrase — channels and writes it to the file as
        // phrase|channels.
        group->FavouritePhraseEdit->setText(QStringLiteral("другое"));
        group->FavouriteChannelsEdit->setText(QStringLiteral("Канал 2"));
        group->FavouriteAddButton->click();
        QCOMPARE(group->FavouritesList->item(0)->text(), QStringLiteral("другое — Канал 2"));
        QCOMPARE(w.Dir().Read("favourites.dat"), Cp1251Lines({"другое|Канал 2"}));
        // 07:00 on Monday is past at noon.
        QCOMPARE(w.form->Panel2->FavouritesNotice->text(),
                 QStringLiteral("Избранное отметило 0 передач в неделе 05.01.2004"));
        // Chosen, changed to every channel: it marks again with its new words.
        w.Clock().Set(QDateTime(Monday, QTime(6, 30)));
        group->FavouritesList->setCurrentRow(0);
        group->FillEdits();
        QCOMPARE(group->FavouritePhraseEdit->text(), QStringLiteral("другое"));
        QCOMPARE(group->FavouriteChannelsEdit->text(), QStringLiteral("Канал 2"));
        // A bar typed into the phrase, with the channels cleared, is saved as the phrase alone.
        // The notice then uses the singular Russian form for one programme.
        group->FavouritePhraseEdit->setText(QStringLiteral("другое|"));
        group->FavouriteChannelsEdit->clear();
        group->FavouriteChangeButton->click();
        QCOMPARE(w.Dir().Read("favourites.dat"), Cp1251Lines({"другое"}));
        QCOMPARE(group->FavouritesList->item(0)->text(), QStringLiteral("другое"));
        QCOMPARE(w.Dir().Read("05012004/selpn"), Cp1251Lines({"07:00 Другое - Канал 2"}));
        QCOMPARE(w.form->Panel2->FavouritesNotice->text(),
                 QStringLiteral("Избранное отметило 1 передачу в неделе 05.01.2004"));
        // Removing the only favourite leaves favourites.dat empty.
        group->FavouriteRemoveButton->click();
        QCOMPARE(group->FavouritesList->count(), 0);
        QCOMPARE(w.Dir().Read("favourites.dat"), QByteArray());
    }
};

int main(int argc, char **argv)
{
    // The offscreen platform is set before QApplication is built, so the real window can be shown
    // and exposed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestMarksWindow t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_marks_window.moc"
