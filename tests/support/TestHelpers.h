#pragma once

#include "core/Errors.h"
#include "data/Database.h"
#include "ui/PagedListModel.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Writes the bytes as the whole file, making its folder when needed.
inline void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The message of the failure an action raised: an UserError's text, "changed: " followed
// by an RowChangedError's text, or empty when the action went through.
inline QString failureOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const UserError &e) {
        return e.message();
    } catch (const RowChangedError &e) {
        return QStringLiteral("changed: ") + e.message();
    }
    return {};
}

// The version stamp a row carries now, as a screen reads it with the row; 0 when it is gone.
inline int storedStamp(Database &db, const QString &table, const QString &idColumn, int id) {
    return db
        .scalar(QStringLiteral("SELECT random FROM %1 WHERE %2=:id").arg(table, idColumn),
                {{"id", id}})
        .toInt();
}

// The stock a component has now.
inline int storedStock(Database &db, int componentId) {
    return db
        .scalar(QStringLiteral("SELECT number FROM component WHERE comp_id=:id"),
                {{"id", componentId}})
        .toInt();
}

// The bytes of a file; empty when it cannot be read.
inline QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of a PDF file as pdftotext reads it, page breaks as form feeds.
inline QString pdfText(const QString &path) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return "pdftotext failed: " + QString::fromUtf8(pdftotext.readAllStandardError());
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The named child widget of root; a test failure (and nullptr) when it is missing.
template <typename T> T *childNamed(const QWidget *root, const char *name) {
    T *widget = root->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The paged list model a grid shows; a test failure (and nullptr) when it shows another.
inline PagedListModel *pagedModelOf(const QAbstractItemView *grid) {
    auto *model = qobject_cast<PagedListModel *>(grid->model());
    EXPECT_NE(model, nullptr) << grid->objectName().toStdString();
    return model;
}

// Reads a paged list to its end one page at a time, as scrolling does: the row count after
// each further page. A list read whole at once gives an empty list.
inline QList<int> rowCountsPageByPage(PagedListModel &model) {
    QList<int> counts;
    while (model.canFetchMore({})) {
        model.fetchMore({});
        counts.append(model.rowCount());
    }
    return counts;
}

// The speed buttons of the main window's work areas in their row order; the log-off button
// follows them.
inline const QStringList workAreaButtons = {"btnMenuOut",
                                            "btnMenuPregledOut",
                                            "btnMenuProdateKomponente",
                                            "btnMenuIn",
                                            "btnMenuPregledIn",
                                            "btnMenuRadnici",
                                            "btnMenuAdministration",
                                            "btnMenuPlata",
                                            "btnMenuComponent",
                                            "btnMenuKompanije",
                                            "btnMenuGroup",
                                            "btnMenuKreirajKonfiguraciju",
                                            "btnMenuMesecniPregled",
                                            "btnMenuProizvodjaci",
                                            "btnMenuDug"};
