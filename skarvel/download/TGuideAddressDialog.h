#pragma once

#include "skarvel/guides/GuideAddresses.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The options of one guide address: where, how its times are read, how often
// and how much. Checked before it closes with OK.
class TGuideAddressDialog : public QDialog
{
    Q_OBJECT

public:
    TGuideAddressDialog(const TGuideAddress &address, QWidget *parent = nullptr);

    QLineEdit *GuideUrlEdit = nullptr;
    QComboBox *GuideUrlZoneBox = nullptr;
    QSpinBox *GuideUrlDayStartBox = nullptr;
    QSpinBox *GuideUrlEveryBox = nullptr;
    QSpinBox *GuideUrlLimitBox = nullptr;
    QLabel *GuideUrlProblem = nullptr;

    // The address as the fields give it (the rest of its row kept).
    TGuideAddress Address() const;
    void accept() override;

    // Edits the address in place; false when the user cancels.
    static bool Edit(QWidget *parent, TGuideAddress *address);

private:
    TGuideAddress address_;
};
