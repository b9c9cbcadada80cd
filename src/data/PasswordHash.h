#pragma once

#include <QString>

// Passwords are kept only as Argon2id hashes (libsodium's interactive limits).
namespace kovrel {
QString hashPassword(const QString &password);
bool verifyPassword(const QString &storedHash, const QString &password);
// Every way an employee gets a password refuses one that is empty or only spaces: throws
// UserError with the reason.
void requireUsablePassword(const QString &password);
} // namespace kovrel
