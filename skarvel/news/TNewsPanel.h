#pragma once

#include <QWidget>

class QLabel;

// The news panel (Panel10): exchange rates and headlines. Until its sources
// arrive it says what it will hold; its status panel at the foot shows the
// window's transfer session like the receiving panel's does.
class TNewsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TNewsPanel(QWidget *parent = nullptr);

    QLabel *Panel11 = nullptr;

    void RetranslateUi();
};
