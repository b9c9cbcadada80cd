#include "app/WorkAreaFactory.h"

#include "catalogue/CompanyArea.h"
#include "catalogue/ComponentsArea.h"
#include "catalogue/EmployeesArea.h"
#include "catalogue/NamedListArea.h"
#include "finance/DebtsArea.h"
#include "finance/MonthlyOverviewArea.h"
#include "finance/SalariesArea.h"
#include "finance/SoldComponentsArea.h"
#include "lang/LanguageTable.h"
#include "sales/SalesOverviewArea.h"
#include "ui/WorkArea.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// A work area whose screen is not built yet: it shows its title only.
class PlaceholderArea : public WorkArea {
public:
    PlaceholderArea(const QString &panelName, int screenCode, int titleLine, QWidget *parent)
        : WorkArea(panelName, screenCode, titleLine, parent), m_title(new QLabel(this)) {
        auto *layout = new QVBoxLayout(this);
        m_title->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_title);
    }
    void applyLanguage() override { m_title->setText(kovrel::lang(titleLine())); }

private:
    QLabel *m_title;
};

WorkArea *placeholder(const char *panelName, int screenCode, int titleLine, QWidget *parent) {
    return new PlaceholderArea(QString::fromLatin1(panelName), screenCode, titleLine, parent);
}

} // namespace

QList<WorkArea *> createWorkAreas(QWidget *parent) {
    return {
        new ComponentsArea(parent),
        new SoldComponentsArea(parent),
        new MonthlyOverviewArea(parent),
        placeholder("panelAdministration", 12, 5, parent),
        placeholder("panelIn", 4, 2, parent),
        new EmployeesArea(parent),
        NamedListArea::createGroupArea(parent),
        new SalesOverviewArea(parent),
        new CompanyArea(parent),
        NamedListArea::createManufacturerArea(parent),
        new DebtsArea(parent),
        placeholder("panelPregledIn", 5, 3, parent),
        new SalariesArea(parent),
        placeholder("panelOut", 7, 0, parent),
    };
}
