/*
 * Keeps one program-wide session. The first Session constructed registers itself and clears the
 * registration when destroyed, so instance() throws both before any session exists and after that
 * session is gone. Row stamps are keyed by the upper-cased table name.
 */
#include "data/Session.h"

#include "core/Errors.h"
#include "data/Database.h"

#include <QDir>

namespace {
Session *g_session = nullptr;
// Returned by rememberedRowStamp for a table with no stamp remembered.
constexpr int noneId = -1234;
} // namespace

ProgramFolders ProgramFolders::under(const QString &installationFolder) {
    QString program = QDir(installationFolder).absolutePath();
    // The trailing separator lets the other folders be made by plain appending.
    if (!program.endsWith(u'/'))
        program += u'/';
    return {program, program + QStringLiteral("database"), program + QStringLiteral("language/"),
            program + QStringLiteral("help/")};
}

Session::Session(const ProgramFolders &folders) : m_folders(folders) {
    // A later session does not replace the first, so instance() keeps returning the first one.
    if (!g_session)
        g_session = this;
}

Session::~Session() {
    if (g_session == this)
        g_session = nullptr;
}

Session &Session::instance() {
    if (!g_session)
        throw UserError(QStringLiteral("The program settings are not loaded."));
    return *g_session;
}

bool Session::hasInstance() {
    return g_session != nullptr;
}

int Session::currentUserId() {
    // Gives 0 when there is no session as well as when no employee is logged in.
    return g_session && g_session->m_currentUser ? g_session->m_currentUser->id() : 0;
}

Database &Session::db() const {
    return m_db ? *m_db : Database::instance();
}

void Session::setCurrentUser(std::unique_ptr<Employee> employee) {
    m_currentUser = std::move(employee);
}

void Session::rememberRowStamp(const QString &table, int stamp) {
    // Upper-casing makes "Sale" and "sale" share one entry.
    m_rowStamps.insert(table.toUpper(), stamp);
}

int Session::rememberedRowStamp(const QString &table) const {
    return m_rowStamps.value(table.toUpper(), noneId);
}
