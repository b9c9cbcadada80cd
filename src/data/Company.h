/*
 * A value class for one company row. Each column has a getter and a setter that stores the value
 * as given, with no checks and no derived state. Numbers start at 0 and texts start empty, so a
 * default-constructed Company is a blank row.
 */
#pragma once

#include <QString>

// One row of table company (a supplier).
class Company {
public:
    int id() const { return m_id; }
    void setId(int value) { m_id = value; }
    // Text getters return QString by value, so changing the result never changes the object.
    QString name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }
    QString address() const { return m_address; }
    void setAddress(const QString &value) { m_address = value; }
    QString city() const { return m_city; }
    void setCity(const QString &value) { m_city = value; }
    QString email() const { return m_email; }
    void setEmail(const QString &value) { m_email = value; }
    QString phone() const { return m_phone; }
    void setPhone(const QString &value) { m_phone = value; }
    QString fax() const { return m_fax; }
    void setFax(const QString &value) { m_fax = value; }
    QString mobile() const { return m_mobile; }
    void setMobile(const QString &value) { m_mobile = value; }
    QString bankAccount() const { return m_bankAccount; }
    void setBankAccount(const QString &value) { m_bankAccount = value; }
    QString contactPerson() const { return m_contactPerson; }
    void setContactPerson(const QString &value) { m_contactPerson = value; }
    QString note() const { return m_note; }
    void setNote(const QString &value) { m_note = value; }
    QString webAddress() const { return m_webAddress; }
    void setWebAddress(const QString &value) { m_webAddress = value; }
    // The supplier's warranty in months on what it delivers (0: none known).
    int warrantyMonths() const { return m_warrantyMonths; }
    void setWarrantyMonths(int value) { m_warrantyMonths = value; }
    int stamp() const { return m_stamp; }
    void setStamp(int value) { m_stamp = value; }

private:
    // Stays 0 until setId is called.
    int m_id = 0;
    QString m_name;
    QString m_address;
    QString m_city;
    QString m_email;
    QString m_phone;
    QString m_fax;
    QString m_mobile;
    QString m_bankAccount;
    QString m_contactPerson;
    QString m_note;
    QString m_webAddress;
    int m_warrantyMonths = 0;
    // Starts at 0. setStamp stores any value unchanged, next to the row's id and columns.
    int m_stamp = 0;
};
