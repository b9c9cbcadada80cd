// The help pages that come with the program: every topic has its page in every language, the
// pages link only to what exists, and they carry no scripts.
#include "core/Files.h"
#include "core/HelpIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString helpFolder = QStringLiteral(KOVREL_SOURCE_DIR "/resources/help/");
const QStringList languages = {"english", "srpski"};

QString textOf(const QString &path) {
    return QString::fromUtf8(kovrel::readRegularFile(path));
}

kovrel::HelpIndex installedIndex() {
    return kovrel::HelpIndex(textOf(helpFolder + kovrel::helpIndexFile));
}

QStringList pagesOf(const QString &language) {
    return QDir(helpFolder + language).entryList({"*.htm"}, QDir::Files, QDir::Name);
}

// The topics the program asks for: one per work area and those of the two pop-up windows.
QStringList askedTopics() {
    QStringList topics = {"Customers", "Poverioc"};
    for (int code = 0; code <= static_cast<int>(Screen::Login); ++code)
        topics << kovrel::helpTopicOfScreen(static_cast<Screen>(code));
    topics.removeDuplicates(); // the creditor window asks for its work area's topic
    return topics;
}

TEST(HelpPages, EveryTopicHasAPageOfItsOwnInEveryLanguage) {
    const kovrel::HelpIndex index = installedIndex();
    QSet<QString> pages;
    for (const QString &topic : askedTopics()) {
        const QString page = index.pageFor(topic);
        EXPECT_NE(page, kovrel::helpStartPage) << topic.toStdString() << " is not in the index";
        pages << page;
        for (const QString &language : languages)
            EXPECT_TRUE(QFileInfo(helpFolder + language + '/' + page).isFile())
                << (language + '/' + page).toStdString();
    }
    EXPECT_EQ(pages.size(), askedTopics().size()) << "two topics share a page";
    for (const QString &language : languages) {
        EXPECT_TRUE(QFileInfo(helpFolder + language + "/index.htm").isFile());
        EXPECT_EQ(pagesOf(language), pagesOf("english")) << language.toStdString();
    }
}

// Every href and src of every page: a page or picture of the help folder (and, with a
// fragment, a name or id on that page), or an address of the web or of mail.
TEST(HelpPages, EveryLinkResolvesAndNoPageRunsScripts) {
    const QRegularExpression link(R"re((?:href|src)\s*=\s*"([^"]*)")re");
    for (const QString &language : languages) {
        for (const QString &page : pagesOf(language)) {
            const QString path = helpFolder + language + '/' + page;
            const QString text = textOf(path);
            const std::string where = (language + '/' + page).toStdString();
            EXPECT_FALSE(text.contains("<script", Qt::CaseInsensitive)) << where;
            EXPECT_TRUE(text.contains(R"(<meta charset="utf-8">)")) << where;
            EXPECT_TRUE(text.contains(R"(href="../help.css")")) << where;
            for (auto it = link.globalMatch(text); it.hasNext();) {
                const QUrl target = QUrl::fromLocalFile(path).resolved(QUrl(it.next().captured(1)));
                const std::string shown = where + " -> " + target.toString().toStdString();
                if (!target.isLocalFile()) {
                    EXPECT_TRUE(QStringList({"http", "https", "mailto"}).contains(target.scheme()))
                        << shown;
                    continue;
                }
                ASSERT_TRUE(QFileInfo(target.toLocalFile()).isFile()) << shown;
                ASSERT_TRUE(QFileInfo(target.toLocalFile())
                                .canonicalFilePath()
                                .startsWith(QFileInfo(helpFolder).canonicalFilePath()))
                    << shown << " leaves the help folder";
                if (target.hasFragment()) {
                    const QString anchor = QRegularExpression::escape(target.fragment());
                    EXPECT_TRUE(
                        textOf(target.toLocalFile())
                            .contains(QRegularExpression(R"((?:name|id)\s*=\s*")" + anchor + '"')))
                        << shown;
                }
            }
        }
    }
}

// Every page but the contents is reachable from the contents, so a reader finds them all.
TEST(HelpPages, TheContentsLeadToEveryPage) {
    for (const QString &language : languages) {
        const QString contents = textOf(helpFolder + language + "/index.htm");
        for (const QString &page : pagesOf(language))
            if (page != "index.htm") {
                EXPECT_TRUE(contents.contains("href=\"" + page + '"'))
                    << (language + '/' + page).toStdString();
            }
    }
}

} // namespace
