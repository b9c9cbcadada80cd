/*
 * Turns a call written as words into one service call on the given Database, made as the given
 * user. actions() maps the first word to a function. run looks that function up and passes it the
 * remaining words. Each function parses its numbers with number(), builds the document with fixed
 * dates and prices, and calls the service the way the screens do. outcomeOf turns a MessageError
 * into a refused Outcome, so a test can compare what two workstations got.
 */
#include "support/RaceActions.h"

#include "catalogue/ComponentService.h"
#include "catalogue/CustomerService.h"
#include "catalogue/NamedListService.h"
#include "claims/ClaimService.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "finance/DebtService.h"
#include "import/ImportFields.h"
#include "import/ImportService.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptService.h"
#include "sales/CreditNoteService.h"
#include "sales/SaleService.h"

#include <QHash>
#include <functional>

namespace race {
namespace {

using Arguments = QStringList;

// Parses word i of the arguments. QStringList::value gives an empty string past the end, so a
// missing argument throws just as a non-number does. For example, "abc" throws "race call: a
// number expected, not abc". std::invalid_argument is not caught by outcomeOf, so a malformed call
// escapes the test's comparison.
int number(const Arguments &args, int i) {
    bool ok = false;
    const int value = args.value(i).toInt(&ok);
    if (!ok)
        throw std::invalid_argument("race call: a number expected, not " +
                                    args.value(i).toStdString());
    return value;
}

void newSale(Database &db, int userId, const Arguments &args) {
    SaleDocument sale;
    sale.saleDate = QDate(2026, 5, 4);
    // Example: "sale-new 7 2 - 0" gives component 7 and quantity 2, with no invoice number and not
    // a pro-forma.
    sale.proForma = number(args, 3) != 0;
    sale.invoiceNumber = args.value(2) == QLatin1String("-") ? QString() : args.value(2);
    // There is one line, always priced at 10.
    sale.lines = {{.componentId = number(args, 0), .quantity = number(args, 1), .unitPrice = 10}};
    SaleService(db, userId).saveSale(sale, CustomerAnswer::LeaveCustomers);
}

// A sale of one piece by its serial number.
void newSaleOfSerial(Database &db, int userId, const Arguments &args) {
    SaleDocument sale;
    sale.saleDate = QDate(2026, 5, 4);
    // The quantity is fixed at 1, and argument 1 is the serial written on the line.
    sale.lines = {{.componentId = number(args, 0),
                   .quantity = 1,
                   .unitPrice = 10,
                   .serialNumbers = args.value(1)}};
    SaleService(db, userId).saveSale(sale, CustomerAnswer::LeaveCustomers);
}

// A claim taken in for the piece with the serial number, under the claim number.
void openClaim(Database &db, int userId, const Arguments &args) {
    ClaimDraft draft;
    draft.number = args.value(1);
    draft.date = QDate(2026, 5, 6);
    draft.serial = args.value(0);
    draft.fault = QStringLiteral("Dead");
    ClaimService(db, userId).open(draft);
}

// A sale of one line in a shop that refuses selling beyond the stock.
void newSaleWithinStock(Database &db, int userId, const Arguments &args) {
    SaleDocument sale;
    sale.saleDate = QDate(2026, 5, 4);
    sale.lines = {{.componentId = number(args, 0), .quantity = number(args, 1), .unitPrice = 10}};
    SaleService service(db, userId);
    // The refusal is set on this service object only, before the save.
    service.setRefuseSalesBeyondStock(true);
    service.saveSale(sale, CustomerAnswer::LeaveCustomers);
}

void resaveSale(Database &db, int userId, const Arguments &args) {
    SaleService service(db, userId);
    SaleDocument sale = service.loadSale(number(args, 0));
    // The freshly loaded stamp is replaced by the one from the call, so the save carries the stamp
    // the user saw. Every line then gets the same quantity.
    sale.stamp = number(args, 1);
    for (SaleLineRecord &line : sale.lines)
        line.quantity = number(args, 2);
    service.saveSale(sale, CustomerAnswer::LeaveCustomers);
}

void deleteSale(Database &db, int userId, const Arguments &args) {
    SaleService(db, userId).deleteSale(number(args, 0), number(args, 1));
}

// Takes pieces of the sale's first line back with a credit note of the number.
void creditNote(Database &db, int userId, const Arguments &args) {
    CreditNoteService service(db, userId, TaxSettings{});
    const ReturnableInvoice invoice = service.returnableInvoice(number(args, 0));
    // Only the first returnable line is used. Its component, price and rebate are copied, and
    // argument 1 is the quantity taken back.
    const ReturnableLine &line = invoice.lines.at(0);
    CreditNoteDraft draft;
    draft.saleId = invoice.saleId;
    draft.number = args.value(2);
    draft.date = QDate(2026, 5, 5);
    draft.reason = QStringLiteral("Returned");
    draft.lines = {{line.componentId, line.unitPrice, line.rebatePercent, number(args, 1)}};
    service.save(draft);
}

void deleteProFormas(Database &db, int userId, const Arguments &) {
    // A default-constructed filter is passed.
    SaleService(db, userId).deleteProFormas(SalesOverviewFilter{});
}

void saveComponent(Database &db, int, const Arguments &args) {
    ComponentService service(db);
    Component component = service.readComponent(number(args, 0));
    // As in resaveSale, the stamp read with the component is overwritten by the one from the call.
    component.setStamp(number(args, 1));
    component.setQuantity(number(args, 2));
    service.updateComponent(component);
}

void newComponent(Database &db, int, const Arguments &args) {
    Component component;
    component.setName(args.value(1));
    component.setGroupId(number(args, 0));
    component.setManufacturerId(-1234);
    component.setActive(true);
    // A new row gets a fresh random stamp.
    component.setStamp(kovrel::nextRandomStamp());
    ComponentService(db).insertComponent(component);
}

void deleteComponent(Database &db, int, const Arguments &args) {
    ComponentService(db).deleteComponent(number(args, 0), number(args, 1));
}

void deleteGroup(Database &db, int, const Arguments &args) {
    GroupService(db).deleteGroup(number(args, 0), number(args, 1));
}

void resaveReceipt(Database &db, int userId, const Arguments &args) {
    ReceiptService service(db);
    const int receiptId = number(args, 0);
    const std::optional<WholeReceipt> whole = service.readWholeReceipt(receiptId);
    if (!whole)
        throw RowChangedError(
            kovrel::lang(LanguageLine::RecordDeletedByAnotherUser)); // as the entry screen finds it
    // The stored header is copied field by field; its paymentDate becomes the new receipt's
    // dueDate.
    const StoredReceipt *stored = &whole->header;
    Receipt receipt;
    receipt.creatorId = userId;
    receipt.companyId = stored->companyId;
    receipt.receiptDate = stored->receiptDate;
    receipt.dueDate = stored->paymentDate;
    receipt.paid = stored->paid;
    receipt.rows = whole->rows;
    for (ReceiptRow &row : receipt.rows) {
        row.quantity = number(args, 2);
        // Each row's amount() is taken after its quantity changes and added to receipt.total, so
        // the total follows the new quantities.
        receipt.total += row.amount();
    }
    // Argument 1 is the stamp the user saw. The replacement is given a new random stamp.
    service.replaceReceipt(receiptId, number(args, 1), receipt, kovrel::nextRandomStamp());
}

void deleteReceipt(Database &db, int, const Arguments &args) {
    ReceiptService(db).deleteReceipt(number(args, 0), number(args, 1));
}

void saveCustomer(Database &db, int, const Arguments &args) {
    CustomerService service(db);
    CustomerRecord customer = service.readCustomer(number(args, 0));
    // The id is set again from the argument after reading, and the stamp goes to the update
    // separately.
    customer.id = number(args, 0);
    customer.city = args.value(2);
    service.updateCustomer(customer, number(args, 1));
}

void deleteParty(Database &db, int userId, const Arguments &args) {
    DebtService(db, userId).deleteParty(number(args, 0), number(args, 1));
}

void newDebt(Database &db, int userId, const Arguments &args) {
    DebtInput input;
    input.partyId = number(args, 0);
    input.description = QStringLiteral("Loan");
    input.date = QDate(2026, 5, 4);
    input.amount = number(args, 1);
    DebtService(db, userId).saveDebt(input);
}

void importPrices(Database &db, int userId, const Arguments &args) {
    ImportRequest request;
    request.kind = ImportKind::Components;
    request.fileName = QStringLiteral("prices.csv");
    request.headers = {QStringLiteral("name"), QStringLiteral("sell price")};
    request.rows = {{args.value(0), args.value(1)}};
    // The mapping comes from the two fixed headers. The import is not a dry run and stops at the
    // first refusal.
    request.mapping = mapHeaders(importKindInfo(request.kind), request.headers);
    request.options.dryRun = false;
    request.options.onRefusal = OnRefusal::Stop;
    request.creatorId = userId;
    const ImportResult result = ImportService(db).run(request);
    // The first refusal's reason is raised as a UserError, so outcomeOf reports it like a refusal
    // from any other service.
    if (!result.refused.isEmpty())
        throw UserError(result.refused.first().reason);
}

using Action = std::function<void(Database &, int, const Arguments &)>;

const QHash<QString, Action> &actions() {
    // This function-local static is built once, on the first call, and shared by every later
    // lookup.
    static const QHash<QString, Action> all = {
        {"sale-new", newSale},
        {"sale-within-stock", newSaleWithinStock},
        {"sale-serial", newSaleOfSerial},
        {"claim-open", openClaim},
        {"sale-resave", resaveSale},
        {"sale-delete", deleteSale},
        {"proformas-delete", deleteProFormas},
        {"credit-note", creditNote},
        {"component-save", saveComponent},
        {"component-new", newComponent},
        {"component-delete", deleteComponent},
        {"group-delete", deleteGroup},
        {"receipt-resave", resaveReceipt},
        {"receipt-delete", deleteReceipt},
        {"customer-save", saveCustomer},
        {"party-delete", deleteParty},
        {"debt-new", newDebt},
        {"import-prices", importPrices},
    };
    return all;
}

} // namespace

void run(Database &db, int userId, const QStringList &call) {
    // The first word names the action. An unknown or empty name throws std::invalid_argument, and
    // mid(1) passes the remaining words as its arguments.
    const auto action = actions().constFind(call.value(0));
    if (action == actions().cend())
        throw std::invalid_argument("race call: unknown " + call.value(0).toStdString());
    (*action)(db, userId, call.mid(1));
}

Outcome outcomeOf(Database &db, int userId, const QStringList &call) {
    try {
        run(db, userId, call);
        return Outcome::ofDone();
    } catch (const MessageError &e) {
        return Outcome::refusedWith(e.message());
    }
}

// gtest calls PrintTo to show an Outcome in a failed expectation.
void PrintTo(const Outcome &outcome, std::ostream *os) {
    *os << (outcome.done ? "done" : "refused: " + outcome.message.toStdString());
}

} // namespace race
