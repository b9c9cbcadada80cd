#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace {
class TypedKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override {
        return event->type() == QEvent::KeyPress &&
               !static_cast<QKeyEvent *>(event)->text().isEmpty() &&
               static_cast<QKeyEvent *>(event)->text().at(0).isPrint();
    }
};
} // namespace

void kovrel::discardTypedKeys(QComboBox *combo) {
    combo->installEventFilter(new TypedKeyFilter(combo));
}

void kovrel::setTag(QWidget *widget, int tag) {
    widget->setProperty("tag", tag);
}
int kovrel::tagOf(const QWidget *widget) {
    return widget->property("tag").toInt();
}

void kovrel::clearPanelEdits(QWidget *panel) {
    for (QLineEdit *edit : panel->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly)) {
        if (tagOf(edit) == -1)
            edit->clear();
        else if (tagOf(edit) == -2)
            edit->setText(QStringLiteral("0"));
    }
}

void kovrel::trimPanelEdits(QWidget *panel) {
    for (QLineEdit *edit : panel->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        edit->setText(edit->text().trimmed());
    for (QPlainTextEdit *memo : panel->findChildren<QPlainTextEdit *>(Qt::FindDirectChildrenOnly))
        memo->setPlainText(memo->toPlainText().trimmed());
}

void kovrel::selectComboText(QComboBox *combo, const QString &text) {
    if (combo->count() == 0)
        return;
    const int index = combo->findText(text);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

void kovrel::selectComboObject(QComboBox *combo, int id) {
    if (combo->count() == 0)
        return;
    const int index = combo->findData(id);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

int kovrel::selectedComboId(const QComboBox *combo) {
    const QVariant data = combo->currentData();
    return data.isValid() ? data.toInt() : -1234;
}
