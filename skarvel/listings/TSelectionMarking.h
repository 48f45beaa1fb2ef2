#pragma once

#include <QObject>
#include <array>

class QCheckBox;
class QPlainTextEdit;
class QTextEdit;
class QWidget;
class TSelectionStore;

// Marking programmes in the seven day views and removing them from the eight
// selection lists. Mouse presses act when the button goes down; the keys give
// the same steps to keyboard users: Space highlights, Insert adds, Delete removes.
class TSelectionMarking : public QObject
{
public:
    // endTimes: "время оконч. в Отобранных", entries get the programme's end time.
    TSelectionMarking(TSelectionStore &store, const std::array<QTextEdit *, 7> &dayViews,
                      const std::array<QPlainTextEdit *, 8> &selectionViews, QCheckBox *endTimes, QWidget *parent);

    // Left press in a day view: highlight the programme entry of the caret's line.
    void HighlightProgramme(int day);
    // Another press in a day view: add the view's current highlight.
    void AddHighlightedProgramme(int day);
    void AddSelectedProgramme(int day, const QString &highlight, int firstLine, const QString &channelName);
    void RemoveSelectedLine(int day, int line);
    // Shows the day's list again after a change, keeping the scroll position.
    void ShowSelectionList(int day);
    // Shows every programme of the seven day views that is in its selection
    // list as marked (bold on a tinted line), and no other.
    void ShowMarks();
    bool IsMarkedLine(int day, int line) const;
    // What a screen reader hears for the caret's programme in a day view.
    static QString LineAccessibleText(const QString &text, bool marked);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The keyboard's context menu (Menu key, Shift+F10) of a day view or a
    // selection list: the same steps as the keys, named with them. Null for
    // any other widget. The right press keeps its own meaning (add, remove).
    class QMenu *MakeContextMenu(QWidget *view);
    // The tooltips that tell the keys, in the interface language.
    void RetranslateUi();

private:
    int dayViewOf(QObject *watched, bool viewport) const;
    int selectionViewOf(QObject *watched, bool viewport) const;
    bool mousePressed(QObject *watched, class QMouseEvent *event);
    bool keyPressed(QObject *watched, class QKeyEvent *event);
    void DescribeCaretLine(int day);

    TSelectionStore &store_;
    std::array<QTextEdit *, 7> dayViews_;
    std::array<QPlainTextEdit *, 8> selectionViews_;
    QCheckBox *endTimes_;
    QWidget *panel_;
};
