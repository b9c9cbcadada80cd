#pragma once

#include <QByteArray>
#include <QString>

// The positional settings file initFile.vq: 26 lines of name=value, only the position counts.
struct InitSettings {
    int comboWidth = 170;             // 0
    int anyComponentRows = 6;         // 1
    bool showMultiplier = false;      // 2
    QString amountFormat = "###0.00"; // 3
    bool useDatabaseFolder = true;    // 4
    QString databaseFolder;           // 5 (empty: the default database folder)
    bool makerBeforeName = false;     // 10
    int taxMode = 0;                  // 11: 0 turnover tax, 1 VAT, 2 GST/PST
    QString currencyText;             // 12
    QString regionCode = "default";   // 13
    bool askPriceOnChoice = false;    // 14
    bool swapRebateAndTax = false;    // 15
    bool rightToLeft = false;         // 16
    bool offerNewPrices = false;      // 17
    double defaultTaxPercent = -1234; // 18
    int vatAddedMarker = -1;          // 20
    bool hideClock = true;            // 21
    bool secondCurrency = false;      // 22
    QString secondCurrencyLabel;      // 23
    bool printNetPrice = false;       // 24
    bool invoiceNumbers = false;      // 25
};

struct InitFileResult {
    InitSettings settings;
    QString error; // empty when every line was read; otherwise the reason reading stopped
};

// Parses the file's bytes; on an error the values read so far are kept.
InitFileResult parseInitFile(const QByteArray &content);
// Reads the file when it exists; defaults otherwise. A path that is not a regular file (a
// FIFO, a device) is an error, never read.
InitFileResult readInitFile(const QString &path);

// The settings of this run.
InitSettings &initSettings();
