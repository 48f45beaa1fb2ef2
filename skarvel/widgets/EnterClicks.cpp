/*
 * Installs on a window a key filter that turns an unused Return or Enter into an animated click of
 * the focused push or tool button.
 */
#include "skarvel/widgets/EnterClicks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

// A key the focused control left unused travels up to its window, where this
// filter sees it.
class TEnterClicks : public QObject
{
public:
    explicit TEnterClicks(QWidget *window) : QObject(window), window_(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_ || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, which is allowed. Any other modifier, such as
        // Ctrl+Return, passes through.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        QWidget *focus = QApplication::focusWidget();
        // Focus inside another window is left alone.
        if (!focus || focus->window() != window_)
            return false;
        QAbstractButton *button = qobject_cast<QPushButton *>(focus);
        if (!button)
            button = qobject_cast<QToolButton *>(focus);
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        // animateClick shows the press and emits clicked. Returning true stops the key from going
        // further.
        button->animateClick();
        return true;
    }

private:
    QWidget *window_;
};

} // namespace

void EnterClicksButtons(QWidget *window)
{
    window->installEventFilter(new TEnterClicks(window));
}
