/*
 * Turns the whole part of a long double into words from two tables: number words for the values
 * below any order, and order words for powers of ten. setLanguage loads built-in tables for
 * English or Serbian, or leaves caller-set tables alone for Custom. text truncates and
 * range-checks the number, then spell recursively splits it at the largest fitting order into
 * count, order word and remainder. Pieces are glued by join with the separator. Serbian orders
 * pick one/singular/few/many forms by the count's last digits, and feminine orders switch counts
 * to second names.
 */
#include "print/AmountInWords.h"

#include "core/Errors.h"

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Builds the table of English number words, each paired with its value; no second names are given.
NumberWords englishNames() {
    static const char16_t *const words[] = {
        u"zero",     u"one",     u"two",     u"three",     u"four",     u"five",     u"six",
        u"seven",    u"eight",   u"nine",    u"ten",       u"eleven",   u"twelve",   u"thirteen",
        u"fourteen", u"fifteen", u"sixteen", u"seventeen", u"eighteen", u"nineteen", u"twenty",
        u"thirty",   u"forty",   u"fifty",   u"sixty",     u"seventy",  u"eighty",   u"ninety"};
    NumberWords names;
    for (const char16_t *word : words) {
        const qint32 count = names.size();
        // The first 21 words stand for 0..20 and the rest are tens: index 21 gives (21 - 18) * 10
        // = 30 and index 27 gives 90.
        const qint32 value = count <= 20 ? count : (count - 18) * 10;
        names.append({value, QString::fromUtf16(word), QString()});
    }
    return names;
}

// Builds the English orders from hundred up; British spelling swaps in the long-scale words for
// exponents 9, 12 and 15. Only oneForm is filled, and orderWord falls back to it whatever the
// count.
OrderWords englishOrders(bool british) {
    struct Row {
        qint32 exponent;
        bool feminine;
        const char16_t *us;
        const char16_t *british;
    };
    static const Row rows[] = {
        {2, true, u"hundred", u"hundred"},    {3, true, u"thousand", u"thousand"},
        {6, false, u"million", u"million"},   {9, true, u"billion", u"milliard"},
        {12, false, u"trillion", u"billion"}, {15, true, u"quadrillion", u"billiard"},
    };
    OrderWords orders;
    for (const Row &row : rows)
        orders.append({row.exponent,
                       row.feminine,
                       QString::fromUtf16(british ? row.british : row.us),
                       {},
                       {},
                       {}});
    return orders;
}

// The words are written with č and š; the plain variant spells them c and s.
NumberWords serbianNames(bool withDiacritics) {
    struct Row {
        qint32 value;
        const char16_t *name;
        const char16_t *secondName;
    };
    static const Row rows[] = {
        {0, u"nula", u""},           {1, u"jedan", u"jedna"},
        {2, u"dva", u"dve"},         {3, u"tri", u""},
        {4, u"četiri", u""},         {5, u"pet", u""},
        {6, u"šest", u""},           {7, u"sedam", u""},
        {8, u"osam", u""},           {9, u"devet", u""},
        {10, u"deset", u""},         {11, u"jedanaest", u""},
        {12, u"dvanaest", u""},      {13, u"trinaest", u""},
        {14, u"četrnaest", u""},     {15, u"petanest", u""},
        {16, u"šesnaest", u""},      {17, u"sedamnaest", u""},
        {18, u"osamnaest", u""},     {19, u"devetnaest", u""},
        {20, u"dvadeset", u""},      {30, u"trideset", u""},
        {40, u"četrdeset", u""},     {50, u"pedeset", u""},
        {60, u"šezdeset", u""},      {70, u"sedamdeset", u""},
        {80, u"osamdeset", u""},     {90, u"devedeset", u""},
        {100, u"sto", u""},          {200, u"dvesto", u"dvesta"},
        {300, u"tristo", u"trista"}, {400, u"četirsto", u""},
        {500, u"petsto", u""},       {600, u"šesto", u""},
        {700, u"sedamsto", u""},     {800, u"osamsto", u""},
        {900, u"devetsto", u""},
    };
    // Serbian spells plain c and s here, and SerbianFont keeps the diacritics (setLanguage passes
    // SerbianFont as withDiacritics).
    const auto spelled = [withDiacritics](const char16_t *word) {
        QString text = QString::fromUtf16(word);
        if (!withDiacritics)
            text.replace(u'č', u'c').replace(u'š', u's');
        return text;
    };
    NumberWords names;
    for (const Row &row : rows)
        names.append({row.value, spelled(row.name), spelled(row.secondName)});
    return names;
}

// Serbian orders start at thousand; hundreds are whole words in the names table, so 300 is the
// single word "tristo" rather than a count plus order.
OrderWords serbianOrders() {
    return {
        {3, true, u"hiljadu"_s, u"hiljada"_s, u"hiljade"_s, u"hiljada"_s},
        {6, false, u"milion"_s, u"milion"_s, u"miliona"_s, u"miliona"_s},
        {9, true, u"milijardu"_s, u"milijarda"_s, u"milijarde"_s, u"milijardi"_s},
        {12, false, u"bilion"_s, u"bilion"_s, u"biliona"_s, u"biliona"_s},
        {15, true, u"bilijardu"_s, u"bilijarda"_s, u"bilijarde"_s, u"bilijardi"_s},
        {18, false, u"trilion"_s, u"trilion"_s, u"triliona"_s, u"triliona"_s},
    };
}

// 10^exponent, or nothing when it is not a whole number that a 64-bit count can reach.
std::optional<quint64> powerOfTen(qint32 exponent) {
    // 10^19 still fits an unsigned 64-bit value and 10^20 does not, so orders above 19 are skipped
    // by spell.
    if (exponent < 0 || exponent > 19)
        return std::nullopt;
    quint64 power = 1;
    for (qint32 i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

} // namespace

// Starts with the US English tables so that text works before any setLanguage call.
AmountInWords::AmountInWords() {
    setLanguage(AmountInWords::EnglishUS);
}

// Each built-in language replaces both tables and resets the minus word. Custom returns early, so
// tables and minus word set through the setters survive a switch to Custom.
void AmountInWords::setLanguage(AmountInWords::Language language) {
    m_language = language;
    switch (language) {
    case AmountInWords::EnglishUS:
    case AmountInWords::EnglishBritish:
        m_names = englishNames();
        m_orders = englishOrders(language == AmountInWords::EnglishBritish);
        break;
    case AmountInWords::Serbian:
    case AmountInWords::SerbianFont:
        m_names = serbianNames(language == AmountInWords::SerbianFont);
        m_orders = serbianOrders();
        break;
    case AmountInWords::Custom:
        return;
    }
    m_minusName = QStringLiteral("minus");
}

QString AmountInWords::text() const {
    // Trunc of a float beyond the 64-bit range is an invalid operation, not a wrapped number.
    constexpr long double twoTo63 = 9223372036854775808.0L;
    const long double whole = std::trunc(m_number);
    if (!(whole >= -twoTo63 && whole < twoTo63))
        throw UserError(QStringLiteral("Invalid floating point operation"));
    // The check above guarantees the cast is in range, e.g. -3.9 truncates to -3 and 1e30 throws.
    const qint64 n = static_cast<qint64>(whole);

    // Zero gives an empty spelling from spell, so it is looked up directly as the name whose value
    // is 0. A table without one yields an empty string.
    if (n == 0) {
        for (const NumberWord &name : m_names)
            if (name.value == 0)
                return name.name;
        return QString();
    }
    // Negating in unsigned arithmetic keeps the most negative number spellable.
    const quint64 magnitude = n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
    // A positive number gets no minus word because join drops an empty first part.
    return join(n < 0 ? m_minusName : QString(), spell(magnitude, false, m_ignoreOne));
}

void AmountInWords::setText(const QString &) {
    throw UserError(QStringLiteral("AmountInWords.SetText() Unsupported feature."));
}

// Empty parts vanish instead of leaving a stray separator: join("", "five") is "five" and
// join("minus", "") is "minus".
QString AmountInWords::join(const QString &a, const QString &b) const {
    if (b.isEmpty())
        return a;
    return a.isEmpty() ? b : a + m_separator + b;
}

// Spells n as count, order word and remainder, recursing on count and remainder. In English, 1234
// splits at thousand (count 1, remainder 234), and 234 splits at hundred (count 2, remainder 34).
QString AmountInWords::spell(quint64 n, bool feminine, bool ignoreOne) const {
    if (n == 0)
        return QString();

    // The largest order not above n: its count is the smallest positive one. Exponent 0 never
    // wins because its count equals n.
    const OrderWord *order = nullptr;
    quint64 count = n;
    quint64 power = 1;
    for (const OrderWord &candidate : m_orders) {
        const std::optional<quint64> candidatePower = powerOfTen(candidate.exponent);
        if (!candidatePower)
            continue;
        const quint64 q = n / *candidatePower;
        if (q > 0 && q < count) {
            order = &candidate;
            count = q;
            power = *candidatePower;
        }
    }
    if (!order)
        return spellBelowOrders(n, feminine);

    // The form depends on the count, e.g. Serbian 2000 takes "hiljade" and 5000 takes "hiljada".
    const QString word = orderWord(*order, count, ignoreOne);
    QString result;
    // With ignoreOne a count of exactly 1 is left out and the order's one form stands alone, e.g.
    // "hiljadu" for 1000. The count itself is spelled in the order's gender, so Serbian 1000
    // without ignoreOne becomes "jedna hiljada".
    if (!(count == 1 && ignoreOne))
        result = spell(count, order->feminine, ignoreOne);
    result = join(result, word);
    // The remainder is spelled masculine and always with its count words, since ignoreOne applies
    // only to the leading order.
    return join(result, spell(n % power, false, false));
}

QString AmountInWords::spellBelowOrders(quint64 n, bool feminine) const {
    QString result;
    // Greedy spelling with the largest word not above what is left, e.g. 45 takes 40 then 5.
    // Serbian 345 takes 300, 40 and 5.
    while (n > 0) {
        const NumberWord *largest = nullptr;
        for (const NumberWord &name : m_names)
            if (name.value > 0 && static_cast<quint64>(name.value) <= n &&
                (!largest || name.value > largest->value))
                largest = &name;
        if (!largest)
            break; // custom tables without a word for the rest: spell what they can
        // Second names are used only for feminine counts and only where the table has one, e.g. 2
        // becomes "dve" before "hiljade", while 3 stays "tri".
        const bool useSecond = feminine && !largest->secondName.isEmpty();
        result = join(result, useSecond ? largest->secondName : largest->name);
        n -= static_cast<quint64>(largest->value);
    }
    return result;
}

// Picks the order's form by Serbian counting: last two digits 5..20 take the many form, a last
// digit 1 the singular, and 2..4 the few form. For example, 11 takes many, 21 takes singular and
// 22 takes few.
QString AmountInWords::orderWord(const OrderWord &order, quint64 count, bool ignoreOne) {
    const quint64 lastTwo = count % 100;
    const quint64 last = count % 10;
    QString word;
    if (lastTwo >= 5 && lastTwo <= 20)
        word = order.manyForm;
    else if (last == 1)
        word = count == 1 && ignoreOne ? order.oneForm : order.singularForm;
    else if (last >= 2 && last <= 4)
        word = order.fewForm;
    else
        word = order.manyForm;

    // Empty forms fall back to singular and then to one form, which is how English orders with
    // only oneForm filled always get their word.
    if (word.isEmpty())
        word = order.singularForm;
    if (word.isEmpty())
        word = order.oneForm;
    if (word.isEmpty())
        throw UserError(
            QStringLiteral("NumberToText() Name of the order %1 is not set.").arg(order.exponent));
    return word;
}
