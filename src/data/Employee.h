/*
 * A plain value class for one employee row: each field has a getter that returns by value and a
 * matching setter, with no checks or links between fields.
 */
#pragma once

#include <QString>

namespace kovrel {
// The longest user name (table employee, the login and employee fields).
inline constexpr int maxUserNameLength = 20;
} // namespace kovrel

// One row of table employee, carried between a screen and the data services.
class Employee {
public:
    int id() const { return m_id; }
    void setId(int value) { m_id = value; }
    QString username() const { return m_username; }
    void setUsername(const QString &value) { m_username = value; }
    QString password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString &value) { m_firstName = value; }
    QString lastName() const { return m_lastName; }
    void setLastName(const QString &value) { m_lastName = value; }
    QString address() const { return m_address; }
    void setAddress(const QString &value) { m_address = value; }
    QString phone() const { return m_phone; }
    void setPhone(const QString &value) { m_phone = value; }
    QString city() const { return m_city; }
    void setCity(const QString &value) { m_city = value; }
    QString email() const { return m_email; }
    void setEmail(const QString &value) { m_email = value; }
    QString note() const { return m_note; }
    void setNote(const QString &value) { m_note = value; }
    double salary() const { return m_salary; }
    void setSalary(double value) { m_salary = value; }
    int percentageFlag() const { return m_percentageFlag; }
    void setPercentageFlag(int value) { m_percentageFlag = value; }
    bool admin() const { return m_admin; }
    void setAdmin(bool value) { m_admin = value; }
    bool active() const { return m_active; }
    void setActive(bool value) { m_active = value; }
    int stamp() const { return m_stamp; }
    void setStamp(int value) { m_stamp = value; }

private:
    // Defaults: numbers start at zero, flags at false and strings as null QStrings, so a freshly
    // made Employee holds nothing from the table.
    int m_id = 0;
    QString m_username;
    QString m_password;
    QString m_firstName;
    QString m_lastName;
    QString m_address;
    QString m_phone;
    QString m_city;
    QString m_email;
    QString m_note;
    // Held as a double, like the other amounts of the program.
    double m_salary = 0;
    // An int, not a bool, so the setter keeps any value it is given.
    int m_percentageFlag = 0;
    bool m_admin = false;
    bool m_active = false;
    int m_stamp = 0;
};
