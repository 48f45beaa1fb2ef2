#pragma once

#include "skarvel/news/TNewsWorkflow.h"

class TTransferSession;

// The window's one transfer session as the news sources use it: busy while
// any operation of the window holds it.
class TNewsTransfer : public TNewsSession
{
public:
    explicit TNewsTransfer(TTransferSession &transfer) : transfer_(transfer) {}

    bool IsBusy() const override;
    bool OpenSession(QString *error) override;
    bool Get(const QString &url, QString *error) override;
    bool IsSuccess() const override;
    int StatusCode() const override;
    QByteArray Body() const override;
    void CloseSession() override;
    void Abort() override;

private:
    TTransferSession &transfer_;
};
