/*
 * Sets up and tears down the window fixture: the same global reset as the panel rig, then a real
 * TSkarvelForm on demand. ExpectDialogAnswersUsed is called by both rigs' destructors.
 */
#include "tests/support/TWindowRig.h"

#include "skarvel/widgets/TDialogs.h"

#include <QtTest>

TWindowRig::TWindowRig(const QDateTime &now) : clock_(now), store_(dir_)
{
    ResetSettingsFile();
    if (now.isValid())
        TClock::SetInstance(&clock_);
    TDialogs::SetRecordOnly(true);
    TDialogs::ClearShown();
    TDialogs::ClearAnswers();
}

TWindowRig::~TWindowRig()
{
    // The form goes first so its teardown still sees the fixed clock and dialog recording.
    form_.reset();
    TClock::SetInstance(nullptr);
    ExpectDialogAnswersUsed();
    TDialogs::ClearShown();
}

TSkarvelForm *TWindowRig::OpenForm(bool show)
{
    // Calling this again replaces the earlier form and destroys it.
    form_ = std::make_unique<TSkarvelForm>();
    if (show)
        form_->show();
    return form_.get();
}

void TWindowRig::CloseForm()
{
    if (form_)
        form_->close();
}

void ExpectDialogAnswersUsed()
{
    const int unused = TDialogs::UnusedAnswers();
    // The answers are cleared before failing, so the next test starts clean even after a failure.
    TDialogs::ClearAnswers();
    if (unused > 0)
        QTest::qFail(qPrintable(QStringLiteral("%1 queued dialog answer(s) were never used").arg(unused)),
                     __FILE__, __LINE__);
}
