#pragma once

#include <QString>

// One row of table component. The stamp is the fresh stamp for an insert and the
// remembered stamp for an update.
class Component {
public:
    int id() const { return m_id; }
    void setId(int value) { m_id = value; }
    QString name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }
    QString barCode() const { return m_barCode; }
    void setBarCode(const QString &value) { m_barCode = value; }
    int quantity() const { return m_quantity; }
    void setQuantity(int value) { m_quantity = value; }
    double buyPrice() const { return m_buyPrice; }
    void setBuyPrice(double value) { m_buyPrice = value; }
    double sellPrice() const { return m_sellPrice; }
    void setSellPrice(double value) { m_sellPrice = value; }
    int groupId() const { return m_groupId; }
    void setGroupId(int value) { m_groupId = value; }
    int stamp() const { return m_stamp; }
    void setStamp(int value) { m_stamp = value; }
    int manufacturerId() const { return m_manufacturerId; }
    void setManufacturerId(int value) { m_manufacturerId = value; }
    bool active() const { return m_active; }
    void setActive(bool value) { m_active = value; }
    // The stock to order at (0: none) and the stock to order up to (0: the minimum).
    int minStock() const { return m_minStock; }
    void setMinStock(int value) { m_minStock = value; }
    int maxStock() const { return m_maxStock; }
    void setMaxStock(int value) { m_maxStock = value; }
    // The customer's warranty in months (0: the group's).
    int warrantyMonths() const { return m_warrantyMonths; }
    void setWarrantyMonths(int value) { m_warrantyMonths = value; }

private:
    int m_id = 0;
    QString m_name;
    QString m_barCode;
    int m_quantity = 0;
    double m_buyPrice = 0;
    double m_sellPrice = 0;
    int m_groupId = 0;
    int m_stamp = 0;
    int m_manufacturerId = 0;
    bool m_active = false;
    int m_minStock = 0;
    int m_maxStock = 0;
    int m_warrantyMonths = 0;
};
