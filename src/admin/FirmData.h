#pragma once

#include <QString>
#include <optional>

class Database;

// The shop's own texts for printed documents: the firm block and the warranty text.
struct FirmTexts {
    static constexpr int noneStored = -1; // read while no texts were stored

    QString firm;
    QString warranty;
    int stamp = noneStored; // the version stamp read with the texts
};

// The single row of table firmData.
class FirmDataService {
public:
    explicit FirmDataService(Database &db) : m_db(db) {}

    // The stored texts with their stamp; nullopt while none were saved.
    std::optional<FirmTexts> load();
    // Replaces the stored texts (the table keeps one row) while they still carry texts.stamp,
    // and marks the table as changed, so other workstations read them again. RowChangedError
    // 260 when another workstation saved texts since these were read. Returns the new stamp.
    int save(const FirmTexts &texts);

private:
    Database &m_db;
};

// The shop's logo, logo.jpg in the installation folder. Any picture Qt reads is taken and
// stored as a JPEG picture; a file that is not a picture is refused with line 99 and the old
// logo stays.
void storeShopLogo(const QString &installationFolder, const QString &pictureFile);
