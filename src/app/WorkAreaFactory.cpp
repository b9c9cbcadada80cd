/*
 * Builds all of the main window's work areas under one parent and connects the areas that hand
 * records to each other: the receipt overview and the components area open a stored receipt in the
 * receipt area, and the sales overview and the components area open a stored sale in the sale
 * area. The order of the returned list does not depend on the order in which the areas are
 * created.
 */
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
#include "receipt/ReceiptArea.h"
#include "receipt/ReceiptOverviewArea.h"
#include "sales/SaleArea.h"
#include "sales/SalesOverviewArea.h"
#include "ui/WorkArea.h"

QList<WorkArea *> createWorkAreas(QWidget *parent) {
    auto *receipt = new ReceiptArea(parent);
    auto *receiptOverview = new ReceiptOverviewArea(parent);
    QObject::connect(receiptOverview, &ReceiptOverviewArea::receiptChosen, receipt,
                     &ReceiptArea::openStoredReceipt);
    auto *sale = new SaleArea(parent);
    auto *salesOverview = new SalesOverviewArea(parent);
    QObject::connect(salesOverview, &SalesOverviewArea::saleOpenRequested, sale,
                     &SaleArea::openStoredSale);
    // The receipt and sale areas must already exist here, because the components area is connected
    // to both of them.
    auto *components = new ComponentsArea(parent);
    QObject::connect(components, &ComponentsArea::receiptOpenRequested, receipt,
                     &ReceiptArea::openStoredReceipt);
    QObject::connect(components, &ComponentsArea::saleOpenRequested, sale,
                     &SaleArea::openStoredSale);
    return {
        components,
        new SoldComponentsArea(parent),
        new MonthlyOverviewArea(parent),
        new AdministrationArea(parent),
        receipt,
        new EmployeesArea(parent),
        NamedListArea::createGroupArea(parent),
        salesOverview,
        new CompanyArea(parent),
        NamedListArea::createManufacturerArea(parent),
        new DebtsArea(parent),
        receiptOverview,
        new SalariesArea(parent),
        sale,
    };
}
