// Marking programmes in the day views and removing them from the selection lists.
#include "skarvel/selection/SelectionSteps.h"
#include "skarvel/shell/TTextTable.h"
#include "skarvel/selection/TSelectionStore.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSkarvelForm.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One string per text block, so index i matches the block number used by cursors and by the entry
// extents.
QStringList viewLines(const QTextDocument *doc)
{
    QStringList lines;
    lines.reserve(doc->blockCount());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines.append(b.text());
    return lines;
}

// Mouse presses act when the button goes down; the keys give the same steps
// to keyboard users: Space highlights, Insert adds, Delete removes.
class TSelectionInput : public QObject
{
public:
    // The form is the parent and owns the filter.
    explicit TSelectionInput(TSkarvelForm *form) : QObject(form), form_(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // A double click is handled like a press, so the view's own word selection never runs.
        case QEvent::MouseButtonDblClick:
            return mousePressed(watched, static_cast<QMouseEvent *>(event));
        case QEvent::KeyPress:
            return keyPressed(watched, static_cast<QKeyEvent *>(event));
        default:
            return false;
        }
    }

private:
    // Mouse events arrive at a view's viewport, keys at the view itself.
    int dayViewOf(QObject *watched, bool viewport) const
    {
        // Returns -1 when the object is none of the seven day views, or none of their viewports
        // when viewport is true.
        for (int d = 0; d < 7; ++d)
            if (watched == (viewport ? form_->DayViews[d]->viewport() : form_->DayViews[d]))
                return d;
        return -1;
    }

    int selectionViewOf(QObject *watched, bool viewport) const
    {
        // There are WeekNaming::DayCount selection views, each paired with DayButtons[d] in
        // WireSelectionMarking.
        for (int d = 0; d < WeekNaming::DayCount; ++d)
            if (watched == (viewport ? form_->SelectionViews[d]->viewport() : form_->SelectionViews[d]))
                return d;
        return -1;
    }

    bool mousePressed(QObject *watched, QMouseEvent *event)
    {
        const QPoint at = event->position().toPoint();
        if (const int day = dayViewOf(watched, true); day >= 0) {
            QTextEdit *view = form_->DayViews[day];
            // Any button other than the left one adds whatever is already highlighted, without
            // moving the caret.
            if (event->button() != Qt::LeftButton) {
                form_->AddHighlightedProgramme(day);
                return true;
            }
            // Shift with the left button extends the highlight the usual way,
            // so a highlight can span several programmes.
            if (event->modifiers() & Qt::ShiftModifier)
                return false;
            // Moves the caret to the click and highlights the entry there. Returning true keeps
            // the view from starting its own drag selection.
            view->setFocus(Qt::MouseFocusReason);
            view->setTextCursor(view->cursorForPosition(at));
            form_->HighlightProgramme(day);
            return true;
        }
        if (const int day = selectionViewOf(watched, true); day >= 0) {
            QPlainTextEdit *view = form_->SelectionViews[day];
            view->setFocus(Qt::MouseFocusReason);
            // Only the left button moves the caret. Other buttons ask to remove the line the caret
            // is already on.
            if (event->button() == Qt::LeftButton)
                view->setTextCursor(view->cursorForPosition(at));
            form_->RemoveSelectedLine(day, view->textCursor().blockNumber());
            return true;
        }
        return false;
    }

    bool keyPressed(QObject *watched, QKeyEvent *event)
    {
        // With any modifier other than the keypad flag, the key goes to the view unchanged.
        if (event->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (const int day = dayViewOf(watched, false); day >= 0) {
            if (event->key() == Qt::Key_Space) {
                form_->HighlightProgramme(day);
                return true;
            }
            if (event->key() == Qt::Key_Insert) {
                form_->AddHighlightedProgramme(day);
                return true;
            }
            return false;
        }
        // Only Delete acts in a selection view; other keys reach the view as usual.
        if (const int day = selectionViewOf(watched, false); day >= 0 && event->key() == Qt::Key_Delete) {
            form_->RemoveSelectedLine(day, form_->SelectionViews[day]->textCursor().blockNumber());
            return true;
        }
        return false;
    }

    TSkarvelForm *form_;
};

// The highlight stays as visible when the view loses focus (to a message box,
// say) as while it has it.
template <typename View>
void keepHighlightVisible(View *view)
{
    QPalette p = view->palette();
    // Copies the active colours into the inactive group.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(p);
}

} // namespace

void TSkarvelForm::WireSelectionMarking()
{
    // One filter serves every view, and the form owns it.
    auto *input = new TSelectionInput(this);
    for (int d = 0; d < 7; ++d) {
        DayViews[d]->setContextMenuPolicy(Qt::NoContextMenu);
        // A name already set elsewhere is kept.
        if (DayViews[d]->accessibleName().isEmpty())
            DayViews[d]->setAccessibleName(QStringLiteral("Передачи: ") + DayButtons[d]->text());
        keepHighlightVisible(DayViews[d]);
        // Both the viewport (mouse) and the view (keys) need the filter, as dayViewOf expects.
        DayViews[d]->viewport()->installEventFilter(input);
        DayViews[d]->installEventFilter(input);
    }
    for (int d = 0; d < WeekNaming::DayCount; ++d) {
        SelectionViews[d]->setContextMenuPolicy(Qt::NoContextMenu);
        if (SelectionViews[d]->accessibleName().isEmpty())
            SelectionViews[d]->setAccessibleName(QStringLiteral("Отобранные: ") + DayButtons[d]->text());
        SelectionViews[d]->viewport()->installEventFilter(input);
        SelectionViews[d]->installEventFilter(input);
    }

    CheckBox5 = new QCheckBox(QStringLiteral("время оконч. в Отобранных"), TextListBox1->parentWidget());
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setChecked(false);
    // Placed above the channel list, beside the views it acts on.
    if (auto *column = qobject_cast<QVBoxLayout *>(TextListBox1->parentWidget()->layout()))
        column->insertWidget(column->indexOf(TextListBox1), CheckBox5);
    StoreProperty(CheckBox5, "checked");
}

void TSkarvelForm::HighlightProgramme(int day)
{
    QTextEdit *view = DayViews[day];
    QTextCursor caret = view->textCursor();
    // The old selection is dropped first, so a caret outside any entry leaves nothing highlighted.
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
    // A block's length counts its separator, so the -1 ends the highlight at the last character of
    // the entry.
    highlight.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    view->setTextCursor(highlight);
}

void TSkarvelForm::AddHighlightedProgramme(int day)
{
    QTextEdit *view = DayViews[day];
    const QTextCursor c = view->textCursor();
    QString highlight = c.selectedText();
    // selectedText puts U+2029 between blocks, and U+2028 where there are line breaks; both become
    // newlines here.
    highlight.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    highlight.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const int firstLine = view->document()->findBlock(c.selectionStart()).blockNumber();
    // Line 0 of a day view is the display name of the channel it shows.
    const QString channel = view->document()->firstBlock().text();
    AddSelectedProgramme(day, highlight, firstLine, channel);
}

void TSkarvelForm::AddSelectedProgramme(int day, const QString &highlight, int firstLine, const QString &channelName)
{
    QTextEdit *view = DayViews[day];
    // PlanAddition decides the target day, the entry, its start time and any message. CheckBox5's
    // state is passed in.
    const SelectionSteps::TAddition plan = SelectionSteps::PlanAddition(
        *selections_, day, viewLines(view->document()), highlight, firstLine, channelName, CheckBox5->isChecked());
    if (plan.markBold) {
        // Shown only: the mark goes when the day views are filled again.
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // The bold goes on the current highlight in the view.
        view->textCursor().mergeCharFormat(bold);
    }
    // Message 105 is shown with text 106 on a second line.
    if (plan.message == 105) {
        TDialogs::Message(this, TextOf(105) + QLatin1Char('\n') +
                                    TextOf(106));
        return;
    }
    if (plan.message != 0) {
        TDialogs::Message(this, TextOf(plan.message));
        return;
    }
    QString error;
    // The entry goes to plan.targetDay, which may differ from day. That list is shown again even
    // when the save fails.
    const bool saved = selections_->InsertByTime(plan.targetDay, plan.entry, plan.startTime, &error);
    ShowSelectionList(plan.targetDay);
    if (!saved)
        ReportError(error);
}

void TSkarvelForm::RemoveSelectedLine(int day, int line)
{
    const QStringList &lines = selections_->Lines(day);
    // An out-of-range line is quoted as empty text in the question.
    const QString text = line >= 0 && line < lines.size() ? lines[line] : QString();
    const QString question = TextOf(102) + QStringLiteral("\n\"") + text +
                             QStringLiteral("\"\n") + TextOf(103);
    // Only a yes removes the line, but the day is saved and shown again either way.
    if (TDialogs::Question(this, question))
        selections_->RemoveLine(day, line);
    QString error;
    const bool saved = selections_->SaveDay(day, &error);
    ShowSelectionList(day);
    if (!saved)
        ReportError(error);
}

void TSkarvelForm::ShowSelectionList(int day)
{
    QPlainTextEdit *view = SelectionViews[day];
    const int scroll = view->verticalScrollBar()->value();
    const int caretLine = view->textCursor().blockNumber();
    view->setPlainText(selections_->Lines(day).join(QLatin1Char('\n')));
    QTextCursor c(view->document()->findBlockByNumber(qMin(caretLine, view->document()->blockCount() - 1)));
    view->setTextCursor(c);
    // The old scroll position is restored after setPlainText resets it.
    view->verticalScrollBar()->setValue(scroll);
}
