#pragma once

#include <QList>

class WorkArea;
class QWidget;

// Creates every work area of the main window except the login panel, which the main
// window owns itself. The order is the order of the panels on the window.
QList<WorkArea *> createWorkAreas(QWidget *parent);
