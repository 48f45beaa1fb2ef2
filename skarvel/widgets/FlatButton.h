#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The flat buttons of every panel: design name as objectName, caption, raised
// only under the mouse, reachable by Tab. Toggle buttons stay down when pressed.
// Made in Controls.cpp with the other controls.
enum class TFlatKind { Push, Toggle };
QToolButton *MakeFlatButton(QWidget *parent, const QString &name, const QString &caption,
                            TFlatKind kind = TFlatKind::Push);
