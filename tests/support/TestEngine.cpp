/*
 * Gives PostgreSQL tests a database each on the server named by the connection file in
 * KOVREL_TEST_PG_CONNECT. Every server statement goes through runOnServer, which opens a uniquely
 * named Qt connection from the file's server settings and removes it afterwards. A shop template
 * holding the test administrator is created on first demand and kept in a function-local static.
 * fillFromShopTemplate recreates a test's database as a copy of it, and dropServerShopTemplate
 * removes it. Database names combine the process id and a counter, so parallel test programs and
 * repeated tests do not collide.
 */
#include "TestEngine.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/Employee.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>

namespace {

QString serverConnectFile() {
    return qEnvironmentVariable("KOVREL_TEST_PG_CONNECT");
}

QString serverConnectString() {
    // When the variable is unset the file name is empty and open fails, so this throws UserError.
    QFile file(serverConnectFile());
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("KOVREL_TEST_PG_CONNECT: cannot read ") + file.fileName());
    return QString::fromUtf8(file.readAll());
}

// Runs one statement on the server's maintenance database given in the connection file.
void runOnServer(const QString &sql) {
    const ServerSettings server = Database::parseConnectString(serverConnectString()).server;
    // A fresh name on each call keeps addDatabase from replacing a connection that is still
    // registered.
    const QString connection = QStringLiteral("test-server-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        server.applyTo(db);
        if (!db.open())
            throw UserError(db.lastError().text());
        QSqlQuery query(db);
        // The result is not checked. This only quiets server notices such as those from DROP
        // DATABASE IF EXISTS.
        query.exec(QStringLiteral("SET client_min_messages TO warning"));
        if (!query.exec(sql))
            throw UserError(query.lastError().text() + u'\n' + sql);
    }
    QSqlDatabase::removeDatabase(connection);
}

QString uniqueDatabaseName() {
    // For example, the second call in process 4321 gives "kovrel_test_4321_2". The counter is
    // atomic so that threads never get the same number.
    static std::atomic<int> counter = 0;
    return QStringLiteral("kovrel_test_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

QString connectStringFor(const QString &database) {
    const ServerSettings server = Database::parseConnectString(serverConnectString()).server;
    // Keeps the server's host, port and user, and puts the given database in place of the file's
    // own.
    return QStringLiteral("Driver=PostgreSQL\nHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
        .arg(server.host)
        .arg(server.port)
        .arg(database, server.user);
}

struct ServerShopTemplate {
    QString name;
    int adminId = 0;
};

ServerShopTemplate &serverShopTemplate() {
    static ServerShopTemplate shop;
    return shop;
}

const ServerShopTemplate &madeServerShopTemplate() {
    ServerShopTemplate &shop = serverShopTemplate();
    // A non-empty name marks the template as built. The name is set only after the administrator
    // is inserted, so a throw leaves it unset and the next call creates another database.
    if (!shop.name.isEmpty())
        return shop;
    const QString name = uniqueDatabaseName() + QStringLiteral("_shop");
    runOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    {
        ConnectionSettings settings = Database::parseConnectString(connectStringFor(name));
        settings.creation = DatabaseCreation::InExistingFolder;
        Database db(settings, QStringLiteral("test-shop-template"));
        shop.adminId =
            db.insertFirstAdministrator(testAdministrator(), testAdministratorPassword());
    }
    shop.name = name;
    return shop;
}

} // namespace

Employee testAdministrator() {
    Employee admin;
    admin.setUsername(QStringLiteral("admin"));
    admin.setFirstName(QStringLiteral("Ana"));
    admin.setLastName(QStringLiteral("Admin"));
    return admin;
}

QString testAdministratorPassword() {
    return QStringLiteral("secret");
}

void dropServerShopTemplate() {
    ServerShopTemplate &shop = serverShopTemplate();
    // Does nothing when no template was made. Clearing the name lets a later call build a new one.
    if (shop.name.isEmpty())
        return;
    runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(shop.name));
    shop.name.clear();
}

std::string engineName(const ::testing::TestParamInfo<TestEngine> &info) {
    return info.param == TestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(TestEngine engine, std::ostream *os) {
    *os << (engine == TestEngine::SQLite ? "SQLite" : "PostgreSQL");
}

bool testServerConfigured() {
    return !serverConnectFile().isEmpty();
}

TestServerDatabase::TestServerDatabase() : m_name(uniqueDatabaseName()) {
    // Drops any leftover database of the same name before creating an empty one.
    runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    runOnServer(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_name));
}

TestServerDatabase::~TestServerDatabase() {
    try {
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const UserError &e) {
        ADD_FAILURE() << "cannot drop the test database: " << e.what();
    }
}

QString TestServerDatabase::connectString() const {
    return connectStringFor(m_name);
}

void TestServerDatabase::fillFromShopTemplate() {
    const QString shop = madeServerShopTemplate().name;
    // Replaces this test's database, forcing off any connections to it, with a copy of the
    // template; the template is built here first if it does not exist yet.
    runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    runOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, shop));
}

int TestServerDatabase::shopTemplateAdminId() const {
    return madeServerShopTemplate().adminId;
}
