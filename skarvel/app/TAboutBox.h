#pragma once

#include "skarvel/app/LinksFile.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

// The white strip of the about box whose lines scroll upwards, one pixel per
// tick, and start again from below after the last one has gone.
class TSecretPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int StepMs = 90;

    TSecretPanel(const QStringList &lines, QWidget *parent);

    QTimer *Timer = nullptr;
    QStringList Lines;
    // Pixels scrolled since the text last started from the bottom edge.
    int Offset() const { return offset_; }
    // One step: what the timer does.
    void Step();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textHeight() const;
    int offset_ = 0;
};

// "О программе": the program's picture and name, the feedback and home page
// links, the scrolling description and OK. Russian in both languages.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    TAboutBox(const LinksFile::TWebAddresses &addresses, QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *VersionLabel = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    TSecretPanel *SecretPanel1 = nullptr;
    QPushButton *OKButton = nullptr;

    void ProgramIconClick();
    void Label1Click();
    void Label2Click();
    void Label1MouseMove();
    void Label2MouseMove();
    void Panel1MouseMove();

    static QColor Teal();
    static QStringList DescriptionLines();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // The constructor's steps, top to bottom.
    void BuildFrame();
    void BuildHeading();
    void BuildAddressLinks();
    void colourLinks(QLabel *underMouse);
    LinksFile::TWebAddresses addresses_;
};
