#pragma once

#include <QGroupBox>
#include <memory>

class QLabel;
class QLineEdit;
class QSpinBox;
class TSettingsStore;

// The listings server group of the settings panel: the address of the
// listings directory and the time-out of every transfer.
class TListingsUrlGroup : public QGroupBox
{
    Q_OBJECT

public:
    // store: the window's settings, null once the window has closed.
    TListingsUrlGroup(TSettingsStore &store, QWidget *parent = nullptr);

    QLineEdit *ListingsUrlEdit = nullptr;
    QLabel *Label25 = nullptr;
    QSpinBox *RxSpinEdit11 = nullptr;

    // Part of the settings-save button: stores the listings server address.
    // False after telling why the address was not saved.
    bool SaveListingsUrl();
    // Texts in the interface language; also run whenever the group is shown.
    void RetranslateUi();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TSettingsStore &store_;
    QLabel *urlLabel_ = nullptr;
};
