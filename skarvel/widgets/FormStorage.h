#pragma once

#include "common/SettingsKeys.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QRect>
#include <QString>
#include <QVariant>

class QObject;
class QWidget;
class TSettingsStore;

// The form storage of the main window: its placement and a few control values
// kept in one section of the settings, restored when the window is first shown
// and saved when it closes.
namespace FormStorage {

inline const char *Section = SettingsKeys::FormStorageSection;

// Show commands of the stored placement.
enum ShowCmd { ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3 };
// Flag of a minimised window that comes back maximised.
constexpr int RestoreToMaximized = 2;

// "RxSpinEdit1" and "value" give "RxSpinEdit1_Value".
QString ValueName(const QObject *control, const QByteArray &property);
QString ValueName(const QString &objectName, const QByteArray &property);
// Check states as "True"/"False", numbers in general floating-point form with
// "." whatever the locale, text as it is.
QString EncodeValue(const QVariant &value);
// The stored text as a value of the type; invalid when the text does not fit.
QVariant DecodeValue(const QString &text, QMetaType type);

// "left,top,right,bottom" of a rectangle, right and bottom exclusive.
QString EncodeRect(const QRect &r);
// Invalid rectangle for text that is not four whole numbers with a positive size.
QRect DecodeRect(const QString &text);

// Writes the placement values; false with error set when a write failed.
bool SavePlacement(TSettingsStore &store, const QWidget *window, QString *error);
// Applies the stored placement to a window that is not shown yet. A position
// that would put the window off every screen is not used; the size is.
void RestorePlacement(const TSettingsStore &store, QWidget *window);

bool SaveProperty(TSettingsStore &store, const QObject *control, const QByteArray &property, QString *error);
// A missing or unfitting value leaves the control as it is.
void RestoreProperty(const TSettingsStore &store, QObject *control, const QByteArray &property);
// A kept check state read without its control (whose panel may not be built yet);
// fallback when none is kept or it does not fit.
bool KeptFlag(const TSettingsStore &store, const QString &objectName, bool fallback);

} // namespace FormStorage

// The window's form storage: the placement and the control values the panels
// register, restored once before the window first appears and saved once when
// it closes.
class TFormStorage
{
public:
    // Adds a control's property to the values kept in section "fm".
    void StoreProperty(QWidget *control, const char *property);
    void Restore(const TSettingsStore &store, QWidget *window);
    // Restores the values added since the last restore: a panel built after
    // the window appeared gets its kept values as the others did.
    void RestoreAdded(const TSettingsStore &store);
    // All values in one write of the settings file. False with error set
    // when it failed.
    bool Save(TSettingsStore &store, const QWidget *window, QString *error) const;

private:
    QList<QPair<QWidget *, QByteArray>> storedProperties_;
    qsizetype restoredCount_ = 0;
};
