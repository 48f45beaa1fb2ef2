/*
 * Connects the seven day views and the selection lists to the selection store through event
 * filters. Presses and keys caught on each view and its viewport become one of three steps:
 * highlighting a programme entry, adding it to a list, or removing a list line. Adding asks
 * SelectionSteps for a plan, inserts the entry into the store and redraws the target list.
 * Removing asks the user, saves the day, and puts the old lines back if saving fails. After each
 * change ShowMarks restyles the day-view lines whose entries are in the store, and
 * DescribeCaretLine keeps each day view's accessible description on the caret's entry and its
 * mark.
 */
#include "skarvel/listings/TSelectionMarking.h"

#include "common/Messages.h"
#include "skarvel/store/SelectionSteps.h"
#include "skarvel/store/TSelectionStore.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/Messages.h"
#include "common/TTextTable.h"

#include <QCheckBox>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// One string per text block, so an index into the result is the block number that SelectionSteps
// and findBlockByNumber both use as the line number.
QStringList viewLines(const QTextDocument *doc)
{
    QStringList lines;
    lines.reserve(doc->blockCount());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines.append(b.text());
    return lines;
}

// The highlight stays as visible when the view loses focus (to a message box,
// say) as while it has it.
template <typename View>
void keepHighlightVisible(View *view)
{
    QPalette p = view->palette();
    // The inactive colours are copied from the active ones, so both look the same.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(p);
}

// Block state of a line shown as marked.
constexpr int MarkedLine = 1;

} // namespace

TSelectionMarking::TSelectionMarking(TSelectionStore &store, const std::array<QTextEdit *, 7> &dayViews,
                                     const std::array<QPlainTextEdit *, 8> &selectionViews, QCheckBox *endTimes,
                                     QWidget *parent)
    : QObject(parent), store_(store), dayViews_(dayViews), selectionViews_(selectionViews), endTimes_(endTimes),
      panel_(parent)
{
    // Both the viewport and the view are filtered, because mouse events and key events arrive at
    // different objects.
    for (QTextEdit *view : dayViews_) {
        keepHighlightVisible(view);
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
    }
    for (int d = 0; d < 7; ++d)
        connect(dayViews_[d], &QTextEdit::cursorPositionChanged, this, [this, d] { DescribeCaretLine(d); });
    for (QPlainTextEdit *view : selectionViews_) {
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
    }
    RetranslateUi();
}

void TSelectionMarking::RetranslateUi()
{
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    for (QTextEdit *view : dayViews_)
        view->setToolTip(russian ? QStringLiteral("Щелчок или Пробел: выделить передачу; правая кнопка или Insert: "
                                                  "в отобранные; клавиша меню: действия")
                                 : QStringLiteral("Click or Space: highlight a programme; right button or Insert: "
                                                  "add it to the selected; menu key: actions"));
    for (QPlainTextEdit *view : selectionViews_)
        view->setToolTip(russian ? QStringLiteral("Щелчок или Delete: убрать передачу из отобранных; клавиша меню: "
                                                  "действия")
                                 : QStringLiteral("Click or Delete: remove a programme from the selected; menu key: "
                                                  "actions"));
}

QMenu *TSelectionMarking::MakeContextMenu(QWidget *view)
{
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    // Only the view itself matches here, not its viewport, since the keyboard menu is asked for on
    // the focused view; a viewport or any other widget gets null.
    if (const int day = dayViewOf(view, false); day >= 0) {
        auto *menu = new QMenu(view);
        QAction *highlight = menu->addAction(russian ? QStringLiteral("Выделить передачу") : QStringLiteral("Highlight the programme"));
        // The shortcut shows, beside the item, the key that does the same step in the view.
        highlight->setShortcut(Qt::Key_Space);
        connect(highlight, &QAction::triggered, this, [this, day] { HighlightProgramme(day); });
        QAction *add = menu->addAction(russian ? QStringLiteral("Занести в отобранные") : QStringLiteral("Add to the selected"));
        add->setShortcut(Qt::Key_Insert);
        connect(add, &QAction::triggered, this, [this, day] { AddHighlightedProgramme(day); });
        return menu;
    }
    if (const int day = selectionViewOf(view, false); day >= 0) {
        auto *menu = new QMenu(view);
        QAction *remove = menu->addAction(russian ? QStringLiteral("Убрать из отобранных") : QStringLiteral("Remove from the selected"));
        remove->setShortcut(Qt::Key_Delete);
        connect(remove, &QAction::triggered, this,
                [this, day] { RemoveSelectedLine(day, selectionViews_[day]->textCursor().blockNumber()); });
        return menu;
    }
    return nullptr;
}

bool TSelectionMarking::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A double click is handled as a second press, so the view's own double-click word
        // selection never happens.
        return mousePressed(watched, static_cast<QMouseEvent *>(event));
    case QEvent::KeyPress:
        return keyPressed(watched, static_cast<QKeyEvent *>(event));
    case QEvent::ContextMenu: {
        // A right press already adds or removes; only the keyboard opens the menu.
        auto *e = static_cast<QContextMenuEvent *>(event);
        // Mouse context menus are swallowed, because the right press has already acted in
        // mousePressed.
        if (e->reason() != QContextMenuEvent::Keyboard)
            return true;
        auto *view = qobject_cast<QWidget *>(watched);
        if (QMenu *menu = view ? MakeContextMenu(view) : nullptr) {
            // The menu is a child of the view, so without this flag every menu opened would stay
            // alive until the view is destroyed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(e->globalPos());
        }
        return true;
    }
    default:
        // Every other event goes on to the view unchanged.
        return false;
    }
}

// Mouse events arrive at a view's viewport, keys at the view itself.
int TSelectionMarking::dayViewOf(QObject *watched, bool viewport) const
{
    for (int d = 0; d < 7; ++d)
        if (watched == (viewport ? dayViews_[d]->viewport() : dayViews_[d]))
            return d;
    return -1;
}

int TSelectionMarking::selectionViewOf(QObject *watched, bool viewport) const
{
    // Returns the list's index, or -1 when the object is none of them.
    for (int d = 0; d < WeekNaming::DayCount; ++d)
        if (watched == (viewport ? selectionViews_[d]->viewport() : selectionViews_[d]))
            return d;
    return -1;
}

bool TSelectionMarking::mousePressed(QObject *watched, QMouseEvent *event)
{
    // These are viewport coordinates, which is what cursorForPosition expects, since the press was
    // caught on the viewport.
    const QPoint at = event->position().toPoint();
    if (const int day = dayViewOf(watched, true); day >= 0) {
        QTextEdit *view = dayViews_[day];
        // Any button other than the left one adds the current highlight without moving the caret.
        if (event->button() != Qt::LeftButton) {
            AddHighlightedProgramme(day);
            return true;
        }
        // Shift with the left button extends the highlight the usual way,
        // so a highlight can span several programmes.
        if (event->modifiers() & Qt::ShiftModifier)
            return false;
        // The caret is placed under the pointer first, because HighlightProgramme finds the entry
        // from the caret's line.
        view->setFocus(Qt::MouseFocusReason);
        view->setTextCursor(view->cursorForPosition(at));
        HighlightProgramme(day);
        return true;
    }
    if (const int day = selectionViewOf(watched, true); day >= 0) {
        QPlainTextEdit *view = selectionViews_[day];
        view->setFocus(Qt::MouseFocusReason);
        // Only the left button moves the caret; any other button removes the line the caret is
        // already on.
        if (event->button() == Qt::LeftButton)
            view->setTextCursor(view->cursorForPosition(at));
        RemoveSelectedLine(day, view->textCursor().blockNumber());
        return true;
    }
    return false;
}

bool TSelectionMarking::keyPressed(QObject *watched, QKeyEvent *event)
{
    // A key held with any modifier other than the keypad one is left to the view, so Shift with
    // Space or Insert keeps the view's own behaviour.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (const int day = dayViewOf(watched, false); day >= 0) {
        if (event->key() == Qt::Key_Space) {
            HighlightProgramme(day);
            return true;
        }
        if (event->key() == Qt::Key_Insert) {
            AddHighlightedProgramme(day);
            return true;
        }
        // Arrows and all other keys go on to the view for moving and scrolling.
        return false;
    }
    // In a list only Delete is handled; every other key falls through to the view.
    if (const int day = selectionViewOf(watched, false); day >= 0 && event->key() == Qt::Key_Delete) {
        RemoveSelectedLine(day, selectionViews_[day]->textCursor().blockNumber());
        return true;
    }
    return false;
}

void TSelectionMarking::HighlightProgramme(int day)
{
    QTextEdit *view = dayViews_[day];
    QTextCursor caret = view->textCursor();
    // The old selection is dropped first, so when the caret is not on a programme entry the view
    // is left with no highlight at all.
    caret.clearSelection();
    view->setTextCursor(caret);
    const auto extent = SelectionSteps::EntryExtentAt(viewLines(view->document()), caret.blockNumber());
    if (!extent)
        return;
    // Whole lines from the first character of the entry to the end of its last
    // line; a title the view wraps is one line, so it is covered whole.
    const QTextDocument *doc = view->document();
    const QTextBlock first = doc->findBlockByNumber(extent->firstLine);
    const QTextBlock last = doc->findBlockByNumber(extent->firstLine + extent->lineCount - 1);
    QTextCursor highlight(view->document());
    highlight.setPosition(first.position());
    // A block's length counts its separator, so subtracting one ends the selection just after the
    // last character; for a block at position 100 with length 21, the selection ends at 120 and
    // covers characters 100 to 119.
    highlight.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    view->setTextCursor(highlight);
}

void TSelectionMarking::AddHighlightedProgramme(int day)
{
    QTextEdit *view = dayViews_[day];
    const QTextCursor c = view->textCursor();
    QString highlight = c.selectedText();
    // selectedText separates blocks with U+2029, and this turns them into newlines so the
    // highlight reads as the same lines that viewLines yields.
    highlight.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    highlight.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // The line is taken from the start of the selection; with no selection this is the caret's own
    // line.
    const int firstLine = view->document()->findBlock(c.selectionStart()).blockNumber();
    // Line 0 of a day view is the display name of the channel it shows.
    const QString channel = view->document()->firstBlock().text();
    AddSelectedProgramme(day, highlight, firstLine, channel);
}

void TSelectionMarking::AddSelectedProgramme(int day, const QString &highlight, int firstLine,
                                             const QString &channelName)
{
    QTextEdit *view = dayViews_[day];
    // The plan either carries a message number that stops the addition or, when that number is 0,
    // says which list gets the entry and at which start time.
    const SelectionSteps::TAddition plan = SelectionSteps::PlanAddition(
        store_, day, viewLines(view->document()), highlight, firstLine, channelName, endTimes_->isChecked());
    // Message 105 is shown together with text 106 in one box; any other non-zero number is shown
    // on its own.
    if (plan.message == 105) {
        TDialogs::Message(panel_, TextOf(105) + QLatin1Char('\n') + TextOf(106));
        return;
    }
    if (plan.message != 0) {
        TDialogs::Message(panel_, TextOf(plan.message));
        return;
    }
    QString error;
    // The target list can be a different one from the view's day, so the list redrawn next is the
    // plan's target day.
    const bool saved = store_.InsertByTime(plan.targetDay, plan.entry, plan.startTime, &error);
    // The list is redrawn whether or not the insertion worked, so it shows what the store holds
    // now.
    ShowSelectionList(plan.targetDay);
    if (!saved) {
        TDialogs::Error(panel_, Messages::Say("The programme was not added to the selected ones.",
                                              "Передача не занесена в отобранные.") +
                                    QLatin1Char('\n') + error);
        return;
    }
    // Marks are refreshed only after a successful insertion.
    ShowMarks();
}

void TSelectionMarking::RemoveSelectedLine(int day, int line)
{
    const QStringList &lines = store_.Lines(day);
    // A line number outside the list gives an empty text in the question rather than an
    // out-of-range access.
    const QString text = line >= 0 && line < lines.size() ? lines[line] : QString();
    const QString question = TextOf(102) + QStringLiteral("\n\"") + text + QStringLiteral("\"\n") + TextOf(103);
    // The copy is taken before the removal, so the earlier lines can be put back if saving fails.
    const QStringList before = lines;
    if (TDialogs::Question(panel_, question))
        store_.RemoveLine(day, line);
    QString error;
    const bool saved = store_.SaveDay(day, &error);
    if (!saved)
        store_.SetLines(day, before);   // the file still holds the line: so does the list
    // The views are redrawn before the error box appears, so behind the box the list already shows
    // the restored lines.
    ShowSelectionList(day);
    ShowMarks();
    if (!saved)
        TDialogs::Error(panel_, error);
}

void TSelectionMarking::ShowSelectionList(int day)
{
    QPlainTextEdit *view = selectionViews_[day];
    // setPlainText resets both the scroll position and the caret, so both are saved before it.
    const int scroll = view->verticalScrollBar()->value();
    const int caretLine = view->textCursor().blockNumber();
    view->setPlainText(store_.Lines(day).join(QLatin1Char('\n')));
    QTextCursor c(view->document()->findBlockByNumber(qMin(caretLine, view->document()->blockCount() - 1)));
    view->setTextCursor(c);
    view->verticalScrollBar()->setValue(scroll);
}

void TSelectionMarking::ShowMarks()
{
    for (int day = 0; day < 7; ++day) {
        QTextEdit *view = dayViews_[day];
        QTextDocument *doc = view->document();
        const QStringList lines = viewLines(doc);
        // One flag per block; the inner loop stops at the view's length even if an extent reaches
        // past it.
        QList<bool> marked(lines.size(), false);
        for (const SelectionSteps::TEntryExtent &e : SelectionSteps::MarkedEntries(store_, day, lines))
            for (int i = e.firstLine; i < e.firstLine + e.lineCount && i < marked.size(); ++i)
                marked[i] = true;
        // The tint is half transparent over the view's own base, so the
        // listing colour the user chose stays readable on it.
        QColor tint = view->palette().color(QPalette::Active, QPalette::Highlight);
        tint.setAlpha(60);
        QTextCursor c(doc);
        bool editing = false;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // value returns false for block numbers beyond the flags.
            const bool want = marked.value(b.blockNumber());
            // Lines whose shown state already matches are skipped, so only changed lines are
            // reformatted; Qt gives new blocks a state of -1, which counts as unmarked.
            if (want == (b.userState() == MarkedLine))
                continue;
            // The edit block is opened only once a line actually changes, so a view with no
            // changes gets no edit step.
            if (!editing) {
                c.beginEditBlock();
                editing = true;
            }
            c.setPosition(b.position());
            c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
            QTextBlockFormat line;
            if (want)
                line.setBackground(tint);
            // An empty block format also removes the tint from a line that is no longer marked.
            c.setBlockFormat(line);
            QTextCharFormat text;
            text.setFontWeight(want ? QFont::Bold : QFont::Normal);
            c.mergeCharFormat(text);
            // Unmarked lines go back to -1, the same state as a block that was never marked.
            b.setUserState(want ? MarkedLine : -1);
        }
        if (editing)
            c.endEditBlock();
        // A change of mark changes what the caret's description says, so each day's description is
        // rebuilt.
        DescribeCaretLine(day);
    }
}

bool TSelectionMarking::IsMarkedLine(int day, int line) const
{
    if (day < 0 || day > 6)
        return false;
    // A line past the end gives an invalid block, whose state is -1, so the answer is false.
    return dayViews_[day]->document()->findBlockByNumber(line).userState() == MarkedLine;
}

QString TSelectionMarking::LineAccessibleText(const QString &text, bool marked)
{
    if (!marked)
        return text;
    return Messages::Say("Marked: ", "Отмечена: ") + text;
}

void TSelectionMarking::DescribeCaretLine(int day)
{
    QTextEdit *view = dayViews_[day];
    const QTextCursor caret = view->textCursor();
    // Using the selection start means that a highlight spanning several entries is described by
    // its first entry.
    const int line = view->document()->findBlock(caret.selectionStart()).blockNumber();
    const QStringList lines = viewLines(view->document());
    const auto extent = SelectionSteps::EntryExtentAt(lines, line);
    // The entry's lines are joined with spaces, so the description reads as one sentence.
    const QString text = extent ? SelectionSteps::EntryText(lines, *extent).replace(QLatin1Char('\n'), QLatin1Char(' '))
                                : QString();
    const QString description = extent ? LineAccessibleText(text, IsMarkedLine(day, extent->firstLine)) : QString();
    // The description is set only when it differs, not again on every caret move within the same
    // entry.
    if (view->accessibleDescription() != description)
        view->setAccessibleDescription(description);
}
