/*
 * Builds the small controls shared by the panels, each with its objectName set, together with a
 * status label, a line edit with a browse button and a wheel filter. TakeWheelOnlyWithFocus
 * installs one TWheelGuard on spin boxes, combo boxes, item views and their viewports; the guard
 * ignores wheel events for unfocused controls so that they go to the parent. In TStatusPanel,
 * texts pass through progress_, whose callback hands them to Put, which sets the text, accessible
 * name, tooltip and height.
 */
#include "skarvel/widgets/Controls.h"

#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

class TWheelGuard : public QObject
{
public:
    explicit TWheelGuard(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // A list's wheel arrives at its viewport.
        if (auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget()); view && view->viewport() == widget)
            widget = view;
        if (widget->hasFocus())
            return false;
        // Ignored and filtered out: the application hands it on to the parent.
        event->ignore();
        return true;
    }
};

} // namespace

void TakeWheelOnlyWithFocus(QWidget *root)
{
    // A single guard, owned by root, serves all the widgets and is destroyed with root. Only
    // widgets that exist at the time of the call are covered.
    auto *guard = new TWheelGuard(root);
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)) {
            // StrongFocus leaves out wheel focus, so scrolling over an unfocused control cannot
            // focus it and then change its value.
            w->setFocusPolicy(Qt::StrongFocus);
            w->installEventFilter(guard);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            view->installEventFilter(guard);
            view->viewport()->installEventFilter(guard);
        }
    }
}

QToolButton *MakeFlatButton(QWidget *parent, const QString &name, const QString &caption, TFlatKind kind)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    // Only Toggle buttons are checkable and stay down; Push buttons spring back.
    b->setCheckable(kind == TFlatKind::Toggle);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QCheckBox *MakeCheckBox(QWidget *parent, const QString &name, const QString &caption, bool checked)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

QSpinBox *MakeSpinBox(QWidget *parent, const QString &name, int minimum, int maximum, int value, QLabel *label)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setFocusPolicy(Qt::StrongFocus);
    // As buddy, the label's mnemonic moves the focus to the spin box.
    if (label)
        label->setBuddy(s);
    return s;
}

QLineEdit *MakeLineEdit(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // An empty accessibleName leaves the edit's accessible name unset.
    if (!accessibleName.isEmpty())
        e->setAccessibleName(accessibleName);
    return e;
}

TStatusPanel::TStatusPanel(QWidget *parent, const QString &name)
    : QLabel(parent), progress_([this](const QString &text) { Put(text); })
{
    setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFixedHeight(19);
    // Status texts carry addresses and servers' words: never taken as markup.
    setTextFormat(Qt::PlainText);
    // Putting an empty text sets the bare accessible name and clears the tooltip from the start.
    Put(QString());
}

void TStatusPanel::ShowText(const QString &text)
{
    progress_.ShowNow(text);
}

void TStatusPanel::ShowProgressText(const QString &text)
{
    progress_.Show(text);
}

void TStatusPanel::Flush()
{
    progress_.Flush();
}

void TStatusPanel::RetranslateUi()
{
    // Putting the shown text again rebuilds the accessible name in the language now in force.
    Put(text());
}

void TStatusPanel::Put(const QString &text)
{
    setText(text);
    // Every language other than Russian gets the English name.
    const QString name = TTextTable::LanguageOffset() == TTextTable::Russian ? QStringLiteral("Состояние связи")
                                                                          : QStringLiteral("Connection state");
    setAccessibleName(text.isEmpty() ? name : name + QStringLiteral(": ") + text);
    // Whole in the tooltip, where a narrow panel cuts it; escaped inside a
    // rich-text tooltip, so that it reads exactly as it is and wraps.
    setToolTip(text.isEmpty() ? QString() : QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
    // A wrapping panel grows to its text, one line at least.
    if (wordWrap())
        setFixedHeight(qMax(19, heightForWidth(width())));
}

QWidget *WithBrowseButton(QWidget *parent, QLineEdit *edit, const QString &filter, QToolButton **browseButton)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The edit is reparented into the row, so it lives and dies with the box.
    edit->setParent(box);
    row->addWidget(edit, 1);
    auto *browse = new QToolButton(box);
    browse->setObjectName(edit->objectName() + QStringLiteral("Browse"));
    browse->setText(QStringLiteral("…"));
    browse->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(browse);
    *browseButton = browse;
    // The chooser's title is the button's name in the language in force at the click.
    QObject::connect(browse, &QToolButton::clicked, edit, [edit, filter, browse] {
        const QString what = browse->accessibleName();
        // The chooser starts in the folder of the current text, made absolute by QFileInfo. Empty
        // text starts it with nothing chosen, and the edit changes only when a file was picked.
        QString chosen = edit->text().isEmpty() ? QString() : QFileInfo(edit->text()).absolutePath();
        if (TDialogs::ChooseOpenFile(edit->window(), what, filter, &chosen))
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    return box;
}
