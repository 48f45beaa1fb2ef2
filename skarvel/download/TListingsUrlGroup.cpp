/*
 * A settings group with the listings server address and a timeout spin box. The address starts
 * from the settings store, or from the default address when there is no store. SaveListingsUrl
 * normalizes the typed text, shows the result in the edit and writes it back, and reports a
 * refusal or a failed write in an error box.
 */
#include "skarvel/download/TListingsUrlGroup.h"

#include "common/TSettingsStore.h"
#include "skarvel/download/TListingsUpdater.h"
#include "skarvel/shell/Controls.h"
#include "skarvel/shell/TDialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

TListingsUrlGroup::TListingsUrlGroup(const std::unique_ptr<TSettingsStore> &store, QWidget *parent)
    : QGroupBox(QStringLiteral("Сервер телепрограмм"), parent), store_(store)
{
    setObjectName(QStringLiteral("GroupBoxListings"));
    auto *form = new QFormLayout(this);

    ListingsUrlEdit = MakeLineEdit(this, QStringLiteral("ListingsUrlEdit"), QStringLiteral("Адрес сервера телепрограмм"));
    ListingsUrlEdit->setText(store_ ? store_->ReadText(SettingsKeys::ListingsUrl)
                                    : TListingsUpdater::DefaultListingsUrl());
    auto *urlLabel = new QLabel(QStringLiteral("Адрес"), this);
    urlLabel->setBuddy(ListingsUrlEdit);
    form->addRow(urlLabel, ListingsUrlEdit);

    Label25 = MakeLabel(this, QStringLiteral("Label25"), QStringLiteral("TimeOut, sec"));
    RxSpinEdit11 = new QSpinBox(this);
    RxSpinEdit11->setObjectName(QStringLiteral("RxSpinEdit11"));
    RxSpinEdit11->setRange(0, 900);
    RxSpinEdit11->setSingleStep(10);
    RxSpinEdit11->setValue(300);
    RxSpinEdit11->setAccessibleName(QStringLiteral("TimeOut, sec"));
    Label25->setBuddy(RxSpinEdit11);
    form->addRow(Label25, RxSpinEdit11);
}

void TListingsUrlGroup::SaveListingsUrl()
{
    // The window may have closed while an earlier step of the save waited.
    if (!store_)
        return;
    QString error;
    // An empty result means the text was refused; error then holds the reason shown in the box,
    // and nothing is written.
    const QString url = TListingsUpdater::NormalizeBaseUrl(ListingsUrlEdit->text(), &error);
    if (url.isEmpty()) {
        TDialogs::Error(this, error);
        return;
    }
    // The edit shows the normalized form before the write, so the text on screen matches the text
    // stored.
    ListingsUrlEdit->setText(url);
    if (!store_->WriteText(SettingsKeys::ListingsUrl, url))
        TDialogs::Error(this, store_->LastError());
}
