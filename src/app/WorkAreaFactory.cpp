#include "app/WorkAreaFactory.h"
#include "admin/AdministrationArea.h"
#include "catalogue/CompanyArea.h"
#include "catalogue/ComponentsArea.h"
#include "catalogue/EmployeesArea.h"
#include "catalogue/NamedListArea.h"
#include "finance/DebtsArea.h"
#include "finance/MonthlyOverviewArea.h"
#include "finance/SalariesArea.h"
#include "finance/SoldComponentsArea.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptArea.h"
#include "receipt/ReceiptOverviewArea.h"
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
    auto *receipt = new ReceiptArea(parent);
    auto *receiptOverview = new ReceiptOverviewArea(parent);
    QObject::connect(receiptOverview, &ReceiptOverviewArea::receiptChosen, receipt,
                     &ReceiptArea::openStoredReceipt);
    return {
        new ComponentsArea(parent),
        new SoldComponentsArea(parent),
        new MonthlyOverviewArea(parent),
        new AdministrationArea(parent),
        receipt,
        new EmployeesArea(parent),
        NamedListArea::createGroupArea(parent),
        new SalesOverviewArea(parent),
        new CompanyArea(parent),
        NamedListArea::createManufacturerArea(parent),
        new DebtsArea(parent),
        receiptOverview,
        new SalariesArea(parent),
        placeholder("panelOut", 7, 0, parent),
    };
}
