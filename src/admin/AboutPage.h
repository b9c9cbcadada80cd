#pragma once

#include <QList>
#include <QWidget>

struct DatabaseDescription;

class QFormLayout;
class QLabel;

// The about page of the administration screen: the program and its version, the database in
// use, the installation folder, the libraries the program runs on and the licence.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget *parent = nullptr);

    // Reads the facts anew (the database may be another one than at the last showing).
    void refresh();
    void applyLanguage();

private:
    QLabel *addLine(QFormLayout *form, const char *captionName, const char *valueName);
    static QString databaseText(const DatabaseDescription &description);

    QLabel *m_name = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_database = nullptr;
    QLabel *m_schema = nullptr;
    QLabel *m_folder = nullptr;
    QLabel *m_libraries = nullptr;
    QLabel *m_licence = nullptr;
    QList<QLabel *> m_captions;
};
