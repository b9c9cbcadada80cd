#pragma once

#include "data/Employee.h"
#include "data/Tbaze.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QComboBox;

// The program's folders, below the installation folder.
struct ProgramFolders {
    QString program;  // with a trailing separator
    QString database; // program + "database", without a trailing separator
    QString language; // program + "language/"
    QString help;     // program + "help/"

    static ProgramFolders under(const QString &installationFolder);
};

// Settings and caches of the running program: folders, the logged-in employee, the lookup
// lists and the change-stamp cache that tells when another workstation changed a table.
// Screens connect to the *ListChanged signals to refill their combo boxes.
class TConstants : public QObject {
    Q_OBJECT
public:
    explicit TConstants(const ProgramFolders &folders, QObject *parent = nullptr);
    ~TConstants() override;

    static TConstants &instance();
    static bool hasInstance();
    // Id of the logged-in employee, 0 without one (written as creator of new rows).
    static int currentUserId();

    const ProgramFolders &folders() const { return m_folders; }
    // The connection the caches read (the program's instance unless set).
    Tbaze &db() const { return m_db ? *m_db : Tbaze::instance(); }
    void setDatabase(Tbaze *db) { m_db = db; }

    const TEmployee *currentUser() const { return m_currentUser.get(); }
    void setCurrentUser(std::unique_ptr<TEmployee> employee);
    bool adminLoggedIn() const { return m_adminLoggedIn; }
    void setAdminLoggedIn(bool on) { m_adminLoggedIn = on; }

    // --- change-stamp cache ---
    void registerTableStamp(qint64 stamp, const QString &table);
    qint64 getCachedStamp(const QString &table) const;
    void setCachedStamp(qint64 stamp, const QString &table);
    qint64 readTableStamp(const QString &table) const;
    void loadTableStamps();
    void refreshAllLists();
    void refreshCompanies();
    void refreshGroups();
    void refreshComponents();
    void refreshFirmData();
    void refreshManufacturers();

    const LookupList &groups() const { return m_groups; }
    const LookupList &companies() const { return m_companies; }
    const LookupList &manufacturers() const { return m_manufacturers; }
    LookupList loadComponentChoice() const;

    // Group accessors of the sale screen, 1-based; the list is loaded first when empty.
    QString groupNameAt(int i);
    int groupIdAt(int i);
    int groupPosition(int groupId);

    // Fills a lookup combo: the "none" entry (id -1234), then the list; keeps the selected
    // id when it is still there, otherwise selects the first entry.
    static void fillLookupCombo(const LookupList &list, QComboBox *combo);
    // The "none" entry, then "first last" of every employee; the first entry selected.
    void fillEmployeeCombo(QComboBox *combo) const;

    // --- choice lists of the catalogue screens: (caption, column pasted into SQL) ---
    struct Choice {
        QString caption;
        QString column;
    };
    const QList<Choice> &componentSortFields();
    const QList<Choice> &companySearchFields();
    const QList<Choice> &employeeSearchFields();
    // The column of a choice; any number outside the list maps to the first column.
    static QString choiceColumn(const QList<Choice> &choices, int index);

    // --- version stamps remembered by the screens ---
    void rememberRowStamp(const QString &table, int stamp);
    int rememberedRowStamp(const QString &table) const;

signals:
    void companiesListChanged();
    void groupsListChanged();
    void manufacturersListChanged();
    void componentsListChanged();
    void firmDataChanged();

private:
    bool tableChanged(const QString &table, qint64 *current) const;
    QList<Choice> buildChoices(const QList<int> &lines, const QStringList &columns) const;

    ProgramFolders m_folders;
    Tbaze *m_db = nullptr;
    std::unique_ptr<TEmployee> m_currentUser;
    bool m_adminLoggedIn = false;
    LookupList m_groups, m_companies, m_manufacturers, m_components;
    QList<std::pair<qint64, QString>> m_stampCache;
    QList<Choice> m_componentSort, m_companySearch, m_employeeSearch;
    QHash<QString, int> m_rowStamps;
};
