/*
 * Reads and writes the shop's firm and warranty texts, which live in the one row of table
 * firmData, and stores a picture as the shop's logo. The row's random column serves as a version
 * stamp. load hands it out with the texts, and save writes only while the row still carries that
 * stamp, raising it by one, and marks the table as changed. storeShopLogo decodes any picture Qt
 * reads, flattens it onto white and replaces logo.jpg as a whole.
 */
#include "admin/FirmData.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/SqlDialect.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

// No row yields nullopt; otherwise the stamp is taken from the random column.
std::optional<FirmTexts> FirmDataService::load() {
    const auto row = m_db.firstRow(QStringLiteral("SELECT firma, garancija, random FROM firmData"));
    if (!row)
        return std::nullopt;
    return FirmTexts{row->value(0).toString(), row->value(1).toString(), row->value(2).toInt()};
}

// The one row is written by compare-and-set of its stamp; the first texts of a shop are
// inserted only while the table is still empty.
int FirmDataService::save(const FirmTexts &texts) {
    // The update, the existence check, the first insert and the change mark all run inside one
    // m_db.inTransaction call, whose result is returned.
    return m_db.inTransaction([&] {
        const QVariantMap values{
            {"firma", texts.firm}, {"garancija", texts.warranty}, {"seen", texts.stamp}};
        const QSqlQuery update =
            m_db.run(QStringLiteral("UPDATE firmData SET firma=:firma, garancija=:garancija, "
                                    "random=random + 1 WHERE random=:seen"),
                     values);
        // Zero rows affected means either the stamp has moved on or no row exists.
        const bool updated = update.numRowsAffected() > 0;
        if (!updated) {
            const bool anyStored =
                m_db.firstRow(QStringLiteral("SELECT 1 FROM firmData")).has_value();
            // Row present but stamp different means another save came first. No row while the
            // texts carry a stamp means the row was deleted. Only no row together with noneStored
            // falls through to the insert. Example: texts read with stamp 4, another workstation
            // saves (random becomes 5); this update matches nothing and anyStored is true, so
            // RecordChangedByAnotherUser is thrown.
            if (anyStored || texts.stamp != FirmTexts::noneStored)
                throw RowChangedError(kovrel::lang(anyStored
                                                       ? LanguageLine::RecordChangedByAnotherUser
                                                       : LanguageLine::RecordDeletedByAnotherUser));
            // The first row starts at stamp 0.
            m_db.run(QStringLiteral("INSERT INTO firmData (firma, garancija, random) VALUES "
                                    "(:firma, :garancija, 0)"),
                     {{"firma", texts.firm}, {"garancija", texts.warranty}});
        }
        m_db.stampTableChange(QStringLiteral("FIRMDATA"));
        // After an update the new stamp mirrors random + 1 (4 becomes 5); after the first insert
        // it is the 0 just stored.
        return updated ? texts.stamp + 1 : 0;
    });
}

void storeShopLogo(const QString &installationFolder, const QString &pictureFile) {
    QImageReader reader(pictureFile);
    // Reading by content lets a file with a wrong extension still be read.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw UserError(kovrel::lang(LanguageLine::LogoNotLoaded));
    // A JPEG has no transparency: a transparent logo is put on white paper.
    QImage flat(picture.size(), QImage::Format_RGB32);
    // The RGB32 canvas starts white, and drawing the picture at 0,0 blends its transparent parts
    // onto that white.
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, picture);
    const QString target = QDir(installationFolder).filePath(QStringLiteral("logo.jpg"));
    // QSaveFile writes beside the target and replaces logo.jpg only on commit, so any failure
    // leaves the old logo in place; 95 is the JPEG quality.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !flat.save(&file, "JPG", 95) || !file.commit())
        throw UserError(
            kovrel::lang(LanguageLine::CannotWriteReason).arg(target, file.errorString()));
}
