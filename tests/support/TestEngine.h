#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

class Employee;

// The database engine a test runs on. Tests of the data layer and the services are
// parameterised by it: SQLite always, PostgreSQL when KOVREL_TEST_PG_CONNECT names the
// connectString.vq of a server (scripts/test.sh starts one); without it they are skipped.
enum class TestEngine { SQLite, PostgreSQL };

std::string engineName(const ::testing::TestParamInfo<TestEngine> &info);
void PrintTo(TestEngine engine, std::ostream *os);

// True when a server for the tests is configured.
bool testServerConfigured();

// A database of its own on the test server for one test: created empty, dropped at the end.
class TestServerDatabase {
public:
    TestServerDatabase();
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase &) = delete;
    TestServerDatabase &operator=(const TestServerDatabase &) = delete;

    const QString &name() const { return m_name; }
    // The text of a connectString.vq that opens this database.
    QString connectString() const;
    // Makes this database a copy of the shop every test starts from (the schema and the
    // administrator), built once per test program on the server.
    void fillFromShopTemplate();
    int shopTemplateAdminId() const;

private:
    QString m_name;
};

// The administrator every test database starts with, and the password.
Employee testAdministrator();
QString testAdministratorPassword();

// Drops the server's shop template of this test program, if one was made; called at exit.
void dropServerShopTemplate();

#define KOVREL_ON_EVERY_ENGINE(Fixture)                                                            \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                     \
                             ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),        \
                             engineName)
