#include "app/WorkAreaFactory.h"

#include "catalogue/CompanyArea.h"
#include "catalogue/ComponentsArea.h"
#include "catalogue/EmployeesArea.h"
#include "catalogue/NamedListArea.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptArea.h"
#include "receipt/ReceiptOverviewArea.h"
#include "sales/SaleArea.h"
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
    auto *sale = new SaleArea(parent);
    auto *salesOverview = new SalesOverviewArea(parent);
    QObject::connect(salesOverview, &SalesOverviewArea::saleOpenRequested, sale,
                     &SaleArea::openStoredSale);
    return {
        new ComponentsArea(parent),
        placeholder("panelProdateKomponente", 16, 274, parent),
        placeholder("panMesecniPregled", 14, 209, parent),
        placeholder("panelAdministration", 12, 5, parent),
        receipt,
        new EmployeesArea(parent),
        NamedListArea::createGroupArea(parent),
        salesOverview,
        new CompanyArea(parent),
        NamedListArea::createManufacturerArea(parent),
        placeholder("panelDug", 17, 306, parent),
        receiptOverview,
        placeholder("panelPlata", 13, 149, parent),
        sale,
    };
}
