// The search field of the viewing panel: results as one types, opening a
// result highlighted and ready to be marked, the keyboard, on the panel alone;
// a week chosen in the window is searched afresh.
#include "common/TSettingsStore.h"
#include "common/TTextTable.h"
#include "skarvel/store/ImportTexts.h"
#include "tests/support/TPanelRig.h"
#include "tests/support/TWindowRig.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowPanels.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

class TestViewingSearch : public QObject
{
    Q_OBJECT

    // Wednesday 7 January 2004, in the last week of the store.
    const QDateTime wednesdayNoon{QDate(2004, 1, 7), QTime(12, 0)};
    std::unique_ptr<TPanelRig> panels;
    std::unique_ptr<TWindowRig> rig;

    // Typed key by key as a keyboard would; QTest's own typing knows only ASCII.
    static void type(QWidget *w, const QString &text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    static void activate(QWidget *window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    static QStringList items(QListView *list)
    {
        QStringList out;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            out << list->model()->index(i, 0).data().toString();
        return out;
    }

    static void writeStore(TTempProgramDir &dir)
    {
        dir.WriteLines("dats.dat", {"29.12.2003", "05.01.2004"});
        dir.Write("ag_news.dat", "");
        dir.WriteLines("29122003/aplp.dat", {"Старый канал:old.txt"});
        dir.WriteLines("29122003/old.txt", {"", "10:00 Старый фильм"});
        dir.WriteLines("05012004/aplp.dat", {"Канал 1:k1.txt", "Кино:kino.txt"});
        dir.WriteLines("05012004/k1.txt", {"Программа", "", "07:00 Новости", "Описание фильма", "23:40 Ночной фильм",
                                           "", "07:00 Новости", "21:00 Ёлка"});
        dir.WriteLines("05012004/kino.txt", {"", "", "", "20:00 Фильм, фильм, фильм"});
        dir.WriteLines("times.dat", {"Кино|1|30"});
    }

    // The viewing panel alone, shown, on the last week of the store init()
    // wrote, set up as the window starts with Russian stored: the interface in
    // Russian, Wednesday's views pressed.
    TViewingPanel &panelAlone()
    {
        TTextTable::SetLanguageOffset(TTextTable::Russian);
        TViewingPanel &p = panels->Viewing();
        p.RetranslateUi();
        QString error;
        if (!panels->Week().ReadChannelIndex("05012004/", &error) ||
            !panels->Week().LoadSelectionLists("05012004/", &error))
            qFatal("%s", qPrintable(error));
        p.PressStartupViews(panels->Clock().Now().date().dayOfWeek());
        panels->Show(p);
        return p;
    }

    // The window's rig on the same store, with Russian stored, in place of the panel rig.
    void windowStore()
    {
        panels.reset();
        rig = std::make_unique<TWindowRig>(wednesdayNoon);
        writeStore(rig->Dir());
        QVERIFY(TSettingsStore().WriteText("Main", "Lang", "rus"));
    }

private slots:
    void init()
    {
        panels = std::make_unique<TPanelRig>(wednesdayNoon);
        writeStore(panels->Dir());
    }
    void cleanup()
    {
        panels.reset();
        rig.reset();
    }

    // On the viewing panel alone.

    void resultsAsOneTypes()
    {
        TViewingPanel *p = &panelAlone();
        QVERIFY(p->SearchResults->isHidden());
        // The clear button, left out of the start, is there once the field is entered.
        QVERIFY(QTest::qWaitForWindowActive(p->window()));
        p->SearchEdit->setFocus(Qt::ShortcutFocusReason);
        QTRY_VERIFY(p->SearchEdit->isClearButtonEnabled());
        type(p->SearchEdit, QStringLiteral("ФИЛЬ"));
        QVERIFY(!p->SearchResults->isHidden());
        QCOMPARE(items(p->SearchResults), (QStringList{"Пн 05.01, 23:40 Ночной фильм — Канал 1",
                                                      "Ср 07.01, 21:30 Фильм, фильм, фильм — Кино"}));
        type(p->SearchEdit, QStringLiteral("м елк"));
        QCOMPARE(items(p->SearchResults), QStringList{ImportTexts::Text(ImportTexts::Id::NothingFound)});
        p->SearchEdit->clear();
        type(p->SearchEdit, QStringLiteral("елка"));
        QCOMPARE(items(p->SearchResults), QStringList{"Вт 06.01, 21:00 Ёлка — Канал 1"});
        // Emptied: the list goes and the view underneath is back.
        QTest::keyClick(p->SearchEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(p->SearchEdit, Qt::Key_Backspace);
        QVERIFY(p->SearchResults->isHidden());
        // Only the shown week is searched.
        type(p->SearchEdit, QStringLiteral("старый"));
        QCOMPARE(items(p->SearchResults), QStringList{ImportTexts::Text(ImportTexts::Id::NothingFound)});
        QVERIFY(!p->SearchEdit->accessibleName().isEmpty());
        QVERIFY(!p->SearchResults->accessibleName().isEmpty());
    }

    void enterOpensTheProgrammeReadyToMark()
    {
        TViewingPanel *p = &panelAlone();
        activate(p->window());
        type(p->SearchEdit, QStringLiteral("фильм фильм"));
        QTest::keyClick(p->SearchEdit, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), p->SearchResults);
        QTest::keyClick(p->SearchResults, Qt::Key_Down);
        QTest::keyClick(p->SearchResults, Qt::Key_Return);
        QVERIFY(p->SearchResults->isHidden());
        QCOMPARE(p->TextListBox1->currentRow(), 1);
        QVERIFY(p->FlatSpeedButton8->isChecked());
        QVERIFY(p->FlatSpeedButton3->isChecked());
        QVERIFY(!p->RichEdit4->isHidden());
        QCOMPARE(p->RichEdit4->textCursor().selectedText(), QStringLiteral("21:30 20:00 Фильм, фильм, фильм"));
        QCOMPARE(QApplication::focusWidget(), p->RichEdit4);
        // The usual key marks it for the alarm.
        QTest::keyClick(p->RichEdit4, Qt::Key_Insert);
        QCOMPARE(p->RichEdit11->toPlainText(), QStringLiteral("21:30 20:00 Фильм, фильм, фильм - Кино"));
    }

    void ctrlFAndEscape()
    {
        TViewingPanel *p = &panelAlone();
        activate(p->window());
        p->TextListBox1->setFocus();
        QTest::keyClick(p->window(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), p->SearchEdit);
        type(p->SearchEdit, QStringLiteral("новости"));
        QCOMPARE(p->SearchResults->model()->rowCount(), 2);
        QTest::keyClick(p->SearchEdit, Qt::Key_Escape);
        QVERIFY(p->SearchResults->isHidden());
        // A click on the first result opens it too.
        QTest::keyClick(p->window(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!p->SearchResults->isHidden());
        p->SearchResults->setCurrentIndex(p->SearchResults->model()->index(0, 0));
        emit p->SearchResults->clicked(p->SearchResults->currentIndex());
        QVERIFY(!p->RichEdit2->isHidden());
        // The whole entry, its description included, as a left press highlights it.
        QCOMPARE(p->RichEdit2->textCursor().selectedText(), QStringLiteral("07:00 Новости\u2029Описание фильма"));
    }

    void aLargeWeekIsReadBetweenKeys()
    {
        QStringList index;
        for (int c = 0; c < 300; ++c) {
            index << QStringLiteral("Канал %1:c%1.txt").arg(c);
            panels->Dir().WriteLines(QStringLiteral("05012004/c%1.txt").arg(c),
                                     {"", QStringLiteral("20:00 Вечерний фильм %1").arg(c), "21:00 Новости"});
        }
        panels->Dir().WriteLines("05012004/aplp.dat", index);
        TViewingPanel *p = &panelAlone();
        type(p->SearchEdit, QStringLiteral("ф"));
        // Read in steps between events, and said so meanwhile.
        QVERIFY(p->SearchBusy());
        QCOMPARE(items(p->SearchResults), QStringList{ImportTexts::Text(ImportTexts::Id::ReadingWeek)});
        // Later keys carry the reading on; only the last key's hits show.
        type(p->SearchEdit, QStringLiteral("ильм 29"));
        QTRY_VERIFY(!p->SearchBusy());
        const QStringList found = items(p->SearchResults);
        QCOMPARE(found.size(), 13);   // 29, 129, 229 and 290 to 299
        QCOMPARE(found.first(), QStringLiteral("Пн 05.01, 20:00 Вечерний фильм 29 — Канал 29"));
        QCOMPARE(p->SearchResults->accessibleDescription(), QStringLiteral("Найдено передач: 13"));
    }

    // In the window: the week list is the window's.

    void anotherWeekIsSearchedAfresh()
    {
        windowStore();
        TSkarvelForm form;
        form.show();
        TViewingPanel *p = form.Panel2;
        type(p->SearchEdit, QStringLiteral("фильм"));
        QCOMPARE(p->SearchResults->model()->rowCount(), 2);
        form.FlatComboBox1->setCurrentIndex(0);
        form.FlatComboBox1Change();
        QCOMPARE(items(p->SearchResults), QStringList{"Пн 29.12, 10:00 Старый фильм — Старый канал"});
    }
};

QTEST_MAIN(TestViewingSearch)
#include "test_viewingsearch.moc"
