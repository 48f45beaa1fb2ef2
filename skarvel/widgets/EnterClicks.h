#pragma once

class QWidget;

// Enter and Return press the focused push or tool button of the window, as
// Space does; check boxes and radio buttons keep Space alone, and a control
// that uses Enter itself (a text view, a list) keeps it. The filter lives as
// long as the window.
void EnterClicksButtons(QWidget *window);
