#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// A number word; the second name is the feminine word where the language has one.
struct NumberWord {
    qint32 value = 0;
    QString name;
    QString secondName;
};
using NumberWords = QList<NumberWord>; // ascending by value

// An order word ("thousand", "million", ...) standing for 10 to the power of exponent. The form
// is chosen by the count in front of it; a feminine order counts with second names.
struct OrderWord {
    qint32 exponent = 0;
    bool feminine = false;
    QString oneForm;      // count exactly 1 and the count word left out (IgnoreOne)
    QString singularForm; // counts ending in 1
    QString fewForm;      // counts ending in 2, 3 or 4
    QString manyForm;     // every other count, and 5..20 in the last two digits
};
using OrderWords = QList<OrderWord>; // ascending by exponent

// Spells the whole-number part of a number in words, e.g. for the amount on an invoice.
class AmountInWords {
public:
    enum Language { EnglishUS, EnglishBritish, Serbian, SerbianFont, Custom };

    AmountInWords();

    Language language() const { return m_language; }
    // Loads the built-in tables of the language; Custom keeps the tables as they are.
    void setLanguage(Language language);

    QString separator() const { return m_separator; }
    void setSeparator(const QString &separator) { m_separator = separator; }

    // Spell a lone order as its bare one form ("hiljadu") instead of "one" + order.
    bool ignoreOne() const { return m_ignoreOne; }
    void setIgnoreOne(bool ignoreOne) { m_ignoreOne = ignoreOne; }

    QString minusName() const { return m_minusName; }
    void setMinusName(const QString &minusName) { m_minusName = minusName; }

    long double number() const { return m_number; }
    void setNumber(long double number) { m_number = number; }

    const NumberWords &names() const { return m_names; }
    void setNames(const NumberWords &names) { m_names = names; }
    const OrderWords &orders() const { return m_orders; }
    void setOrders(const OrderWords &orders) { m_orders = orders; }

    // The words for number(); the fraction is not spelled. Throws UserError for an order without
    // any form and for a number beyond the 64-bit integer range.
    QString text() const;
    // The words are read-only: always throws UserError.
    [[noreturn]] void setText(const QString &text);

private:
    QString join(const QString &a, const QString &b) const;
    QString spell(quint64 n, bool feminine, bool ignoreOne) const;
    QString spellBelowOrders(quint64 n, bool feminine) const;
    static QString orderWord(const OrderWord &order, quint64 count, bool ignoreOne);

    Language m_language = EnglishUS;
    QString m_separator;
    bool m_ignoreOne = false;
    QString m_minusName;
    long double m_number = 0;
    NumberWords m_names;
    OrderWords m_orders;
};
