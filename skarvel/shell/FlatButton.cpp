/*
 * Builds the panels' flat, text-only tool buttons: raised only under the mouse, focusable by Tab
 * and by click, and checkable only for the Toggle kind.
 */
#include "skarvel/shell/FlatButton.h"

#include <QToolButton>

QToolButton *MakeFlatButton(QWidget *parent, const QString &name, const QString &caption, TFlatKind kind)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(kind == TFlatKind::Toggle);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
