#pragma once

#include "catalogue/ComponentService.h"

#include <QLineEdit>
#include <functional>

class QListWidget;
class QTimer;

// The sale screen's search as you type (edOutSearch): a short pause after typing lists the
// components found over the whole catalogue under the field (lstOutSearch); Up and Down move
// in the list, Enter takes the highlighted one (the first when none is), Esc closes the list.
// The field keeps the focus, ready for the next search.
class QuickComponentSearch : public QLineEdit {
    Q_OBJECT
public:
    using Finder = std::function<QList<ComponentListRow>(const QString &text)>;
    static constexpr int shownRows = 12;
    static constexpr int pauseMilliseconds = 250;

    // The list is shown over `listParent` (the screen), below the field.
    QuickComponentSearch(QWidget *listParent, QWidget *parent = nullptr);

    void setFinder(Finder finder) { m_finder = std::move(finder); }
    QListWidget *resultList() const { return m_list; }
    // Runs the search of the typed text now (the pause's work; tests call it).
    void searchNow();
    void applyLanguage();

signals:
    void componentPicked(int componentId);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showFound(const QList<ComponentListRow> &rows);
    void placeList();
    void moveInList(int step);
    void pickCurrent();
    void closeList();

    QListWidget *m_list;
    QTimer *m_pause;
    Finder m_finder;
};
