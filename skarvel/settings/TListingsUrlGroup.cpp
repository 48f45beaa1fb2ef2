/*
 * Shows the listings server address and a transfer time-out in one form. The address is read from
 * the settings store when the group is built. It is written back only by SaveListingsUrl, after
 * ListingsAddress::NormalizeBaseUrl accepts it.
 */
#include "skarvel/settings/TListingsUrlGroup.h"

#include "skarvel/net/ListingsAddress.h"

#include "common/TSettingsStore.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

// The Russian texts are only first values; RetranslateUi, which runs on every show, replaces them
// with the interface language's texts.
TListingsUrlGroup::TListingsUrlGroup(TSettingsStore &store, QWidget *parent)
    : QGroupBox(QStringLiteral("Сервер телепрограмм"), parent), store_(store)
{
    setObjectName(QStringLiteral("GroupBoxListings"));
    auto *form = new QFormLayout(this);
    // The address takes the width; the number box keeps its own.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    ListingsUrlEdit = MakeLineEdit(this, QStringLiteral("ListingsUrlEdit"), QStringLiteral("Адрес сервера телепрограмм"));
    ListingsUrlEdit->setText(store_.ReadText(SettingsKeys::ListingsUrl));
    urlLabel_ = new QLabel(QStringLiteral("Адрес"), this);
    urlLabel_->setBuddy(ListingsUrlEdit);
    form->addRow(urlLabel_, ListingsUrlEdit);

    Label25 = MakeLabel(this, QStringLiteral("Label25"), QStringLiteral("TimeOut, sec"));
    RxSpinEdit11 = new QSpinBox(this);
    RxSpinEdit11->setObjectName(QStringLiteral("RxSpinEdit11"));
    // Allows up to 900 seconds in steps of 10, starting at 300 each time the group is built.
    RxSpinEdit11->setRange(0, 900);
    RxSpinEdit11->setSingleStep(10);
    RxSpinEdit11->setValue(300);
    RxSpinEdit11->setAccessibleName(QStringLiteral("TimeOut, sec"));
    Label25->setBuddy(RxSpinEdit11);
    form->addRow(Label25, RxSpinEdit11);
}

void TListingsUrlGroup::RetranslateUi()
{
    // Only the title, the address label and its accessible name change language here; the time-out
    // label keeps its constructor text.
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    setTitle(russian ? QStringLiteral("Сервер телепрограмм") : QStringLiteral("Listings server"));
    urlLabel_->setText(russian ? QStringLiteral("Адрес") : QStringLiteral("Address"));
    ListingsUrlEdit->setAccessibleName(russian ? QStringLiteral("Адрес сервера телепрограмм")
                                               : QStringLiteral("Listings server address"));
}

void TListingsUrlGroup::showEvent(QShowEvent *event)
{
    RetranslateUi();
    QGroupBox::showEvent(event);
}

bool TListingsUrlGroup::SaveListingsUrl()
{
    QString error;
    const QString url = ListingsAddress::NormalizeBaseUrl(ListingsUrlEdit->text(), &error);
    // An empty result means the address was rejected, and error holds the reason.
    if (url.isEmpty()) {
        TDialogs::Error(this, error);
        return false;
    }
    // The edit shows the normalized form, so the user sees what gets stored, even when the store
    // write then fails.
    ListingsUrlEdit->setText(url);
    if (!store_.WriteText(SettingsKeys::ListingsUrl, url)) {
        TDialogs::Error(this, store_.LastError());
        return false;
    }
    return true;
}
