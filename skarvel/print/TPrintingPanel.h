#pragma once

#include "skarvel/print/ReportText.h"

#include <QStringList>
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;
class TFormStorage;
class TListingFont;
class TShownWeek;

// The printing panel (Panel5): what to print, which weekdays, and how the
// columns and margins of the report are laid out.
class TPrintingPanel : public QWidget
{
    Q_OBJECT

public:
    TPrintingPanel(TShownWeek &week, const TListingFont &font, TFormStorage &storage, QWidget *parent = nullptr);

    QToolButton *FlatSpeedButton15 = nullptr;
    QToolButton *FlatSpeedButton16 = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QToolButton *FlatSpeedButton17 = nullptr;
    QToolButton *FlatSpeedButton18 = nullptr;
    QCheckBox *FlatCheckBox8 = nullptr;
    QWidget *Panel8 = nullptr;
    QCheckBox *FlatCheckBox1 = nullptr;
    QCheckBox *FlatCheckBox2 = nullptr;
    QCheckBox *FlatCheckBox3 = nullptr;
    QCheckBox *FlatCheckBox4 = nullptr;
    QCheckBox *FlatCheckBox5 = nullptr;
    QCheckBox *FlatCheckBox6 = nullptr;
    QCheckBox *FlatCheckBox7 = nullptr;
    QLabel *Label8 = nullptr;
    QSpinBox *RxSpinEdit1 = nullptr;
    QLabel *Label14 = nullptr;
    QSpinBox *RxSpinEdit6 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label9 = nullptr;
    QSpinBox *RxSpinEdit2 = nullptr;
    QLabel *Label10 = nullptr;
    QSpinBox *RxSpinEdit3 = nullptr;
    QLabel *Label11 = nullptr;
    QSpinBox *RxSpinEdit4 = nullptr;
    QLabel *Label12 = nullptr;
    QSpinBox *RxSpinEdit5 = nullptr;
    QPushButton *FlatButton1 = nullptr;
    // FlatCheckBox1..FlatCheckBox7, Monday..Sunday.
    std::array<QCheckBox *, 7> WeekdayBoxes{};

    void FlatSpeedButton15Click();
    void FlatSpeedButton16Click();
    void FlatCheckBox8Click();
    void FlatButton1Click();
    // The report text of the chosen printout; false after an error was reported.
    bool BuildPrintout(ReportText::TReportText *text);
    ReportText::TReportText BuildSelectedPrintout() const;
    bool BuildWeekPrintout(ReportText::TReportText *text);
    void RetranslateUi();

signals:
    // A week printout and a shown report leave the viewer's day views empty:
    // the printout has always borrowed them.
    void DayViewsUsed();

private:
    void FillChannels();
    void BuildChoice();
    void BuildWeekdays();
    void BuildPageSettings();

    TShownWeek &week_;
    const TListingFont &font_;
};
