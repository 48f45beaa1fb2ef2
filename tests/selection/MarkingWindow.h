#pragma once

#include "skarvel/listings/TSelectionMarking.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TWindowRig.h"
#include "tests/support/WindowPanels.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// The real window on a week of 5 January 2004 with two channels, for the
// marking tests. Every day block of "Канал 1" holds the same lines, so a day
// view reads: 0 Канал 1, 1 (separator), 2 06:00 Утро, 3 описание утра,
// 4 20:00 Новости, 5 21:00 Фильм, 6 00:30 Ночной эфир.
struct TMarkingWindow : TWindowRig
{
    TSkarvelForm *form = nullptr;

    explicit TMarkingWindow(const QString &lang = QStringLiteral("eng"), const QTime &time = QTime(12, 0))
        : TWindowRig(QDateTime(QDate(2004, 1, 5), time))
    {
        WriteSetting("Main", "Lang", lang);
        QStringList listing{"Программа Канала 1"};
        for (int d = 0; d < 7; ++d)
            listing << "" << "06:00 Утро" << "описание утра" << "20:00 Новости" << "21:00 Фильм"
                    << "00:30 Ночной эфир";
        Store()
            .Markers()
            .Week("05.01.2004")
            .Channel("Канал 1", "k1.txt", listing)
            .Channel("Канал 2", "k2.txt", {"", "07:00 Другое"});
    }

    void Open()
    {
        form = OpenForm();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        TDialogs::ClearShown();
    }

    // Channel 1 loaded, the day view of the day shown.
    QTextEdit *DayView(int day)
    {
        form->Panel2->TextListBox1->setCurrentRow(0);
        form->Panel2->TextListBox1Click();
        form->Panel2->DayButtons[day]->setChecked(true);
        form->Panel2->ButtonsDaysClick();
        QTextEdit *view = form->Panel2->DayViews[day];
        if (!view->isVisible())
            qWarning("day view %d is not visible", day);
        return view;
    }

    QPlainTextEdit *SelectionView(int day)
    {
        form->Panel2->FlatSpeedButton9->setChecked(true);
        form->Panel2->FlatSpeedButton9Click();
        form->Panel2->DayButtons[day]->setChecked(true);
        if (day == 7)
            form->Panel2->FlatSpeedButton10Click();
        else
            form->Panel2->ButtonsDaysClick();
        return form->Panel2->SelectionViews[day];
    }

    bool Marked(int day, int line) const { return form->Panel2->Marking().IsMarkedLine(day, line); }

    QList<int> MarkedLines(int day) const
    {
        QList<int> lines;
        for (int i = 0; i < form->Panel2->DayViews[day]->document()->blockCount(); ++i)
            if (Marked(day, i))
                lines << i;
        return lines;
    }
};
