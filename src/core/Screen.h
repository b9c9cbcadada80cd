#pragma once

// The work areas of the main window, by the code that the help index and the window's
// key handling know them by.
enum class Screen : int {
    Employees = 0,
    Companies = 1,
    Components = 2,
    Groups = 3,
    NewReceipt = 4,
    ReceiptOverview = 5,
    StoredReceipt = 6,
    NewSale = 7,
    Configuration = 8,
    SalesOverview = 9,
    StoredSale = 10,
    Statistics = 11,
    Administration = 12,
    Salaries = 13,
    MonthlyOverview = 14,
    Manufacturers = 15,
    SoldComponents = 16,
    Debts = 17,
    Creditors = 18,
    Login = 19,
};
