/*
 * Tests HelpIndex, which takes index text made of topic=page lines and answers pageFor(topic),
 * together with the helpers that name the topic of each Screen and the help language folder of a
 * file name. Each parameterised case builds a fresh HelpIndex from its index text and compares the
 * page found with the expected one. The cases pin the rules: an unknown topic, or no usable line,
 * gives index.htm. Topics are trimmed, compared whole and case-blind, the first '=' splits a line,
 * and the first matching line wins.
 */
#include "core/HelpIndex.h"

#include <gtest/gtest.h>

namespace {

using kovrel::HelpIndex;

// page is a QString so that an expected empty page compares directly; name becomes the gtest case
// name.
struct IndexCase {
    const char *name;
    const char *index;
    const char *topic;
    QString page;
};

class HelpIndexLookup : public ::testing::TestWithParam<IndexCase> {};

TEST_P(HelpIndexLookup, FindsThePageOfTheTopic) {
    const IndexCase &c = GetParam();
    EXPECT_EQ(HelpIndex(QString::fromUtf8(c.index)).pageFor(QString::fromUtf8(c.topic)), c.page);
}

// 300 characters is more than the 250 at which page names are cut.
const QString longName = QString(300, QLatin1Char('p'));

// The last argument names each instance after IndexCase::name, so every name must be a valid gtest
// identifier and unique.
INSTANTIATE_TEST_SUITE_P(
    Lines, HelpIndexLookup,
    ::testing::Values(
        IndexCase{"ExactTopic", "Employee=employees.htm\nCompany=companies.htm", "Company",
                  "companies.htm"},
        // The topic is trimmed and compared in upper case; the page keeps the space after "=".
        IndexCase{"LowerCaseWithSpaces", "  component = components.htm", "Component",
                  " components.htm"},
        IndexCase{"TopicAskedInOtherCase", "Customers=customers.htm", "CUSTOMERS", "customers.htm"},
        IndexCase{"UnlistedTopic", "Employee=employees.htm", "Dug", "index.htm"},
        IndexCase{"EmptyIndex", "", "Login", "index.htm"},
        IndexCase{"LineWithoutEquals", "Login\nLogin login.htm", "Login", "index.htm"},
        IndexCase{"FirstEqualsSplits", "Out=sale=page.htm", "Out", "sale=page.htm"},
        IndexCase{"FirstMatchingLineWins", "In=first.htm\nIN=second.htm", "in", "first.htm"},
        IndexCase{"WindowsLineEnds", "In=receipt.htm\r\nOut=sale.htm\r\n", "In", "receipt.htm"},
        IndexCase{"EmptyPageName", "Dug=", "Dug", ""},
        IndexCase{"TopicIsNotAPrefix", "InPregled=overview.htm", "In", "index.htm"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HelpIndex, PageNamesStopAt250Characters) {
    EXPECT_EQ(HelpIndex("Dug=" + longName).pageFor("Dug"), longName.left(250));
}

TEST(HelpIndex, EveryScreenCodeHasItsTopic) {
    const std::pair<Screen, QString> topics[] = {{Screen::Employees, "Employee"},
                                                 {Screen::NewReceipt, "In"},
                                                 {Screen::StoredReceipt, "InEdit"},
                                                 {Screen::Configuration, "KreirajKonfiguraciju"},
                                                 {Screen::StoredSale, "OutEdit"},
                                                 {Screen::Statistics, "Statistika"},
                                                 {Screen::Debts, "Dug"},
                                                 {Screen::Creditors, "Poverioc"},
                                                 {Screen::Login, "Login"}};
    // The screen is streamed as its int value so a failure names the enum value that lacks its
    // topic.
    for (const auto &[screen, topic] : topics)
        EXPECT_EQ(kovrel::helpTopicOfScreen(screen), topic) << static_cast<int>(screen);
}

// The extension is dropped; an empty name before it, or a name with no extension at all as with
// "x", gives empty text.
TEST(HelpIndex, TheLanguageFolderIsTheFileNameLessItsExtension) {
    EXPECT_EQ(kovrel::helpLanguageFolder("english.dat"), "english");
    EXPECT_EQ(kovrel::helpLanguageFolder("srpski.dat"), "srpski");
    EXPECT_EQ(kovrel::helpLanguageFolder(".dat"), "");
    EXPECT_EQ(kovrel::helpLanguageFolder("x"), "");
}

} // namespace
