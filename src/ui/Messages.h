#pragma once

#include <QString>
#include <functional>

class QLineEdit;

// How the program talks to the user: errors and warnings in the program's message box,
// successes and work-area titles in the main window's status label.
namespace kovrel {

void showError(const QString &text);
void showWarning(const QString &text);
void showNotice(const QString &text);
// The main window registers where showNotice writes.
void setStatusSink(std::function<void(const QString &)> sink);
// The main window registers what an error does to the status label (it drops a success).
void setRefusalSink(std::function<void()> sink);

// Entry checks run before a screen calls a service: true when acceptable, otherwise the
// error box is shown and the edit focused.
bool requireText(QLineEdit *edit, const QString &fieldLabel); // label + " " + line 59
bool requireInteger(QLineEdit *edit);                         // line 68
bool requireNumber(QLineEdit *edit); // line 245, with the field's label in brackets

} // namespace kovrel
