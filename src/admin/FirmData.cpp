#include "admin/FirmData.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QSqlRecord>

std::optional<FirmTexts> FirmDataService::load() {
    const auto row = m_db.firstRow(QStringLiteral("SELECT firma, garancija FROM firmData"));
    if (!row)
        return std::nullopt;
    return FirmTexts{row->value(0).toString(), row->value(1).toString()};
}

void FirmDataService::save(const FirmTexts &texts) {
    m_db.inTransaction([&] {
        m_db.run(QStringLiteral("DELETE FROM firmData"));
        m_db.run(QStringLiteral("INSERT INTO firmData (firma, garancija) VALUES (:firma, "
                                ":garancija)"),
                 {{"firma", texts.firm}, {"garancija", texts.warranty}});
        m_db.stampTableChange(QStringLiteral("FIRMDATA"));
    });
}

void storeShopLogo(const QString &installationFolder, const QString &pictureFile) {
    QImageReader reader(pictureFile);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw UserError(kovrel::lang(99));
    // A JPEG has no transparency: a transparent logo is put on white paper.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, picture);
    const QString target = QDir(installationFolder).filePath(QStringLiteral("logo.jpg"));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !flat.save(&file, "JPG", 95) || !file.commit())
        throw UserError(kovrel::lang(383, "Cannot write %1: %2").arg(target, file.errorString()));
}
