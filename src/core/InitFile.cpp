/*
 * Reads the positional settings file into InitSettings. The bytes are decoded in the local 8-bit
 * encoding and split into lines, and the first 26 lines are applied one by one by their index. The
 * first bad integer or missing line stops reading through the internal ParseStop. Its reason
 * becomes the result's error, while the values already applied are kept. readInitFile adds the
 * file checks, and initSettings holds the instance of the run.
 */
#include "core/InitFile.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Numbers.h"

#include <QFileInfo>
#include <QStringList>
#include <functional>

namespace {

// Lines after the 26th are never looked at.
constexpr int settingsLineCount = 26;
constexpr int maxValueLength = 250;

// Thrown only inside this file and caught in parseInitFile, so callers get an error text, not an
// exception.
struct ParseStop {
    QString reason;
};

QString valueOf(const QString &line) {
    // A line without '=' gives eq -1, so the whole line becomes the value. At most 250 characters
    // are kept.
    const int eq = line.indexOf(u'=');
    return line.mid(eq + 1, maxValueLength);
}

bool isEnabled(const QString &value) {
    return value.trimmed().toUpper() == QStringLiteral("ENABLED");
}

// Stricter than toInt alone: empty text and text with leading or trailing blanks, such as " 12",
// stop reading.
int strictInteger(const QString &value) {
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || value.isEmpty() || value.front().isSpace() || value.back().isSpace())
        throw ParseStop{QStringLiteral("'%1' is not a valid integer value").arg(value)};
    return n;
}

QStringList splitLines(const QByteArray &content) {
    QString text = QString::fromLocal8Bit(content);
    // CRLF is replaced first and lone CR after it. This way each Windows, Unix or old-Mac line end
    // gives exactly one break, and CRLF never gives two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line end leaves an empty last item. Dropping it keeps a 26-line file with a trailing
    // newline at 26 lines, while empty lines elsewhere still count as lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void applyLine(InitSettings &s, int index, const QString &v) {
    switch (index) {
    case 0:
        s.comboWidth = strictInteger(v);
        break;
    case 1:
        s.anyComponentRows = strictInteger(v);
        break;
    case 2:
        // Any text other than "yes", in any case, turns it off.
        s.showMultiplier = v.trimmed().toUpper() == QStringLiteral("YES");
        break;
    case 3:
        s.amountFormat = v.trimmed().toUpper();
        break;
    case 4:
        s.useDatabaseFolder = isEnabled(v);
        break;
    case 5:
        s.databaseFolder = v.trimmed();
        break;
    case 10:
        s.makerBeforeName = isEnabled(v);
        break;
    case 11:
        // Trimming first makes " 1 " acceptable here, unlike for comboWidth and anyComponentRows.
        s.taxMode = strictInteger(v.trimmed().toUpper());
        break;
    case 12:
        s.currencyText = v.trimmed();
        break;
    case 13:
        s.regionCode = v.trimmed();
        break;
    case 14:
        s.askPriceOnChoice = isEnabled(v);
        break;
    case 15:
        s.swapRebateAndTax = isEnabled(v);
        break;
    case 16:
        s.rightToLeft = isEnabled(v);
        break;
    case 17:
        s.offerNewPrices = isEnabled(v);
        break;
    case 18:
        // A value that does not parse keeps the default -1234 and does not stop reading.
        if (kovrel::isNumber(v.trimmed()))
            s.defaultTaxPercent = kovrel::toNumber(v.trimmed());
        break;
    case 20: {
        bool ok = false;
        const int n = v.trimmed().toInt(&ok);
        // A non-integer stores -1 and reading goes on.
        s.vatAddedMarker = ok ? n : -1;
        break;
    }
    case 21:
        s.hideClock = isEnabled(v);
        break;
    case 22:
        s.secondCurrency = isEnabled(v);
        break;
    case 23:
        s.secondCurrencyLabel = v.trimmed();
        break;
    case 24:
        s.printNetPrice = isEnabled(v);
        break;
    case 25:
        s.invoiceNumbers = isEnabled(v);
        break;
    default:
        break; // lines 6-9 and 19 are not used
    }
}

} // namespace

InitFileResult parseInitFile(const QByteArray &content) {
    InitFileResult result;
    const QStringList lines = splitLines(content);
    try {
        for (int i = 0; i < settingsLineCount; ++i) {
            // A short file stops here. The error names the missing line, counting from 0.
            if (i >= lines.size())
                throw ParseStop{QStringLiteral("line %1 is missing").arg(i)};
            applyLine(result.settings, i, valueOf(lines.at(i)));
        }
    } catch (const ParseStop &stop) {
        result.error = stop.reason;
    }
    return result;
}

InitFileResult readInitFile(const QString &path) {
    // A missing file is not an error: the result has default settings and an empty error.
    if (!QFileInfo::exists(path))
        return {};
    try {
        return parseInitFile(kovrel::readRegularFile(path));
    } catch (const UserError &e) {
        InitFileResult result;
        result.error = e.message();
        return result;
    }
}

InitSettings &initSettings() {
    // Built with the defaults on the first call and shared by every caller through the returned
    // reference.
    static InitSettings settings;
    return settings;
}
