/*
 * Checks that the about page, after applyLanguage, fills its labels with the program version, the
 * program folder, the schema version, the database in use, the library versions and a licence
 * text. The check runs once for each engine the fixture is given.
 */
#include "support/TestEngine.h"
#include "support/TestInstallation.h"

#include "admin/AboutPage.h"
#include "data/Schema.h"

#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

class AboutPageTest : public ::testing::TestWithParam<TestEngine> {
protected:
    QString shown(const char *name) const { return page.findChild<QLabel *>(name)->text(); }

    // Declared before page, so the installation is constructed before the page.
    TestInstallation inst{GetParam()};
    AboutPage page;
};

TEST_P(AboutPageTest, ShowsTheProgramTheDatabaseInUseAndTheLibraries) {
    page.applyLanguage();
    EXPECT_EQ(shown("labAboutVersion"), KOVREL_VERSION);
    EXPECT_EQ(shown("labAboutFolder"), QDir::toNativeSeparators(inst.folders().program));
    // The schema label begins with the current schema number followed by a space.
    EXPECT_TRUE(shown("labAboutSchema").startsWith(QString::number(schema::currentVersion) + ' '))
        << shown("labAboutSchema").toStdString();
    const QString database = shown("labAboutDatabase");
    // PostgreSQL shows the database name within its line; SQLite ends its line with the file path
    // in native separators.
    if (inst.engine() == TestEngine::PostgreSQL) {
        EXPECT_TRUE(database.startsWith("PostgreSQL ")) << database.toStdString();
        EXPECT_TRUE(database.contains(inst.db().connection().databaseName()))
            << database.toStdString();
    } else {
        EXPECT_TRUE(database.startsWith("SQLite 3.")) << database.toStdString();
        EXPECT_TRUE(
            database.endsWith(QDir::toNativeSeparators(inst.db().connection().databaseName())))
            << database.toStdString();
    }
    const QString libraries = shown("labAboutLibraries");
    // Qt is matched on the exact runtime version from qVersion, the others only on a major-version
    // prefix.
    for (const QString &library : {"Qt " + QString::fromLatin1(qVersion()), QString("SQLite 3."),
                                   QString("libsodium 1."), QString("minizip 1.")})
        EXPECT_TRUE(libraries.contains(library)) << libraries.toStdString();
    EXPECT_FALSE(shown("labAboutLicence").isEmpty());
}

KOVREL_ON_EVERY_ENGINE(AboutPageTest);

} // namespace
