/*
 * Hashes and checks employee passwords with libsodium's string-format password hash, and refuses
 * blank passwords.
 */
#include "data/PasswordHash.h"

#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <sodium.h>

namespace {
void ensureSodium() {
    // The function-local static runs sodium_init once; a failure is remembered, so every later
    // call throws as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw UserError(kovrel::lang(LanguageLine::CryptographyNotInitialised));
}
} // namespace

QString kovrel::hashPassword(const QString &password) {
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // A nonzero result is reported as a lack of memory for the hash.
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw UserError(kovrel::lang(LanguageLine::NoMemoryToProtectPassword));
    // The hash is ASCII text ended by a NUL inside the buffer, so fromLatin1 stops there.
    return QString::fromLatin1(hash);
}

bool kovrel::verifyPassword(const QString &storedHash, const QString &password) {
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // The library expects a NUL-ended string shorter than crypto_pwhash_STRBYTES, so empty or
    // overlong stored text is refused without calling it.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    // A wrong password or a malformed hash gives false, not an exception.
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

void kovrel::requireUsablePassword(const QString &password) {
    // Text made only of spaces counts as blank, but the password is not trimmed for storing.
    if (password.trimmed().isEmpty())
        throw UserError(kovrel::lang(LanguageLine::PasswordMustNotBeBlank));
}
