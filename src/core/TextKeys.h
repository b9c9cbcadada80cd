#pragma once

#include <QString>

// The stored forms of names that let the database compare and sort them with plain text
// comparison and plain indexes, the way the shop expects: letter case ignored for every
// letter, names in the shop's alphabet.
namespace kovrel {

// The form in which names are compared for equality, uniqueness and search: composed (NFC)
// and case-folded, so that "ČIP", "Čip" and "čip" are one name.
QString foldedKey(const QString &text);

// The smallest text greater than every text that starts with `prefix`, in code-point order
// (the order of UTF-8 bytes); empty when there is none. With it "starts with" becomes the
// range `key >= prefix AND key < bound`, which an index serves.
QString prefixUpperBound(const QString &prefix);

// The shop's alphabet: Serbian Latin (A B C Č Ć D Dž Đ E F G H I J K L Lj M N Nj O P R S Š
// T U V Z Ž, with Q W X Y in their Latin places), letter case ignored. Serbian Cyrillic sorts
// with the Latin letters it is written with; other accented Latin letters with their base
// letter; spaces, punctuation and digits before letters; other scripts after Ž.
class ShopAlphabet {
public:
    // A text of ASCII characters whose plain binary order is the alphabetical order of
    // `text`. Names whose keys are equal differ only in letter case or accents.
    static QString sortKey(const QString &text);
    // Negative, zero or positive as `a` sorts before, with or after `b`.
    static int compare(const QString &a, const QString &b);
};

} // namespace kovrel
