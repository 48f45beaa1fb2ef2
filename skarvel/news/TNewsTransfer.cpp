#include "skarvel/news/TNewsTransfer.h"

#include "common/Messages.h"
#include "skarvel/net/TTransferSession.h"

bool TNewsTransfer::IsBusy() const
{
    return transfer_.HttpSession() != nullptr;
}

bool TNewsTransfer::OpenSession(QString *error)
{
    return transfer_.OpenSession(error);
}

bool TNewsTransfer::Get(const QString &url, QString *error)
{
    THttpSession *session = transfer_.HttpSession();
    if (!session) {
        *error = Messages::Say("The transfer session was closed", "Сеанс передачи закрыт");
        return false;
    }
    return session->Get(url, error);
}

bool TNewsTransfer::IsSuccess() const
{
    return transfer_.HttpSession() && transfer_.HttpSession()->IsSuccess();
}

int TNewsTransfer::StatusCode() const
{
    return transfer_.HttpSession() ? transfer_.HttpSession()->StatusCode() : 0;
}

QByteArray TNewsTransfer::Body() const
{
    return transfer_.HttpSession() ? transfer_.HttpSession()->Body() : QByteArray();
}

void TNewsTransfer::CloseSession()
{
    transfer_.CloseSession();
}

void TNewsTransfer::Abort()
{
    // The panel asks only while its own run holds the session. The window's
    // abort flag is the listings download's; a news run neither sets nor reads it.
    if (THttpSession *session = transfer_.HttpSession())
        session->Abort();
}
