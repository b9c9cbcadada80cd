#include "data/ConnectString.h"

#include "core/Errors.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

namespace connectstring {
namespace {

// A connection file holds a few short lines; anything larger is some other file.
constexpr qint64 largestFile = 64 * 1024;

enum class Key { Driver, Journal, Host, Port, Database, User, SslMode, Service };

struct KeyName {
    const char *name;
    Key key;
};

// Compared without regard to letter case; the first spelling of each key names it.
constexpr KeyName keyNames[] = {
    {"Driver", Key::Driver},   {"Journal", Key::Journal}, {"Host", Key::Host},
    {"Server", Key::Host},     {"Port", Key::Port},       {"Database", Key::Database},
    {"User", Key::User},       {"UserName", Key::User},   {"SslMode", Key::SslMode},
    {"Service", Key::Service},
};

constexpr const char *sslModes[] = {"disable", "allow",     "prefer",
                                    "require", "verify-ca", "verify-full"};

struct Setting {
    Key key;
    QString name; // as the file spells it
    QString value;
    int line = 0;
};

bool sameWord(const QString &text, const char *word) {
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Builds the refusals of one file.
class Reader {
public:
    explicit Reader(QString shownName) : m_shownName(std::move(shownName)) {}

    [[noreturn]] void refuse(int line, const QString &reason) const {
        throw UserError(m_shownName + QStringLiteral(", line ") + QString::number(line) +
                        QStringLiteral(": ") + reason);
    }
    [[noreturn]] void refuseFile(const QString &reason) const {
        throw UserError(m_shownName + reason);
    }

    // One line as text; refuses bytes that are not plain UTF-8 text.
    QString lineText(const QByteArray &bytes, int line) const {
        if (bytes.contains('\0'))
            refuse(line, QStringLiteral("the line holds a NUL byte, so the file is not plain "
                                        "text (a file saved as UTF-16 holds them). Save it as "
                                        "plain text (UTF-8)."));
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                           QStringConverter::Flag::Stateless);
        const QString text = decoder(bytes);
        if (decoder.hasError())
            refuse(line, QStringLiteral("the line is not UTF-8 text. Save the file as plain "
                                        "text (UTF-8)."));
        for (const QChar c : text)
            if (c != u'\t' &&
                (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format))
                refuse(line, QStringLiteral("the line holds a control character. Save the file "
                                            "as plain text (UTF-8)."));
        return text;
    }

    // The "Key=value" parts of one line.
    void readLine(const QString &text, int line) {
        for (const QString &part : text.split(u';')) {
            const QString trimmed = part.trimmed();
            if (!trimmed.isEmpty())
                readPart(trimmed, line);
        }
    }

    const QList<Setting> &settings() const { return m_settings; }
    const Setting *find(Key key) const {
        for (const Setting &setting : m_settings)
            if (setting.key == key)
                return &setting;
        return nullptr;
    }

private:
    void readPart(const QString &part, int line) {
        const qsizetype equals = part.indexOf(u'=');
        // Without '=' the whole part might be a secret: it is never repeated.
        if (equals < 0) {
            if (isPasswordKey(part))
                refuse(line, QStringLiteral("the line holds a password. ") + passwordAdvice());
            refuse(line, QStringLiteral("the text is not Key=value."));
        }
        const QString name = part.left(equals).trimmed();
        const QString value = part.mid(equals + 1).trimmed();
        if (isPasswordKey(name))
            refuse(line,
                   QStringLiteral("the key \"%1\" is a password. ").arg(name) + passwordAdvice());
        if (name.isEmpty())
            refuse(line, QStringLiteral("the key is missing before '='."));
        const std::optional<Key> key = keyNamed(name);
        if (!key)
            refuse(line, QStringLiteral("the key \"%1\" is not known; the keys are Driver, "
                                        "Journal, Host (or Server), Port, Database, User (or "
                                        "UserName), SslMode and Service.")
                             .arg(name));
        for (const Setting &earlier : m_settings)
            if (earlier.key == *key)
                refuse(line, QStringLiteral("%1 is given a second time (first on line %2).")
                                 .arg(name, QString::number(earlier.line)));
        if (value.isEmpty())
            refuse(line, QStringLiteral("%1 has no value; give one, or remove it.").arg(name));
        for (const QChar c : value)
            if (c.isSpace() || c == u'=' || c == u'\'' || c == u'"' || c == u'\\' || c == u';')
                refuse(line, QStringLiteral("the value of %1 holds a space, '=', a quote, a "
                                            "backslash or ';'. A value is one word without "
                                            "them.")
                                 .arg(name));
        m_settings.append({*key, name, value, line});
    }

    // Password, PWD, passwd, "pass word", "Jet OLEDB:Database Password", PGPASSWORD, ...:
    // compared by its letters and digits only.
    static bool isPasswordKey(const QString &key) {
        QString letters;
        for (const QChar c : key)
            if (c.isLetterOrNumber())
                letters += c.toLower();
        return letters.contains(QLatin1String("pass")) || letters.contains(QLatin1String("pwd")) ||
               letters == QLatin1String("pw");
    }

    static QString passwordAdvice() {
        return QStringLiteral(
            "A password is never kept in this file, which every workstation can read. Remove "
            "the line and put the password into the password file of the user who runs the "
            "program (~/.pgpass, or the file PGPASSFILE names, readable by that user only), or "
            "into the service file of a Service= name.");
    }

    static std::optional<Key> keyNamed(const QString &name) {
        for (const KeyName &known : keyNames)
            if (sameWord(name, known.name))
                return known.key;
        return std::nullopt;
    }

    QString m_shownName;
    QList<Setting> m_settings;
};

SqlDialect::Backend backendOf(const Reader &reader, const Setting *driver) {
    if (!driver || sameWord(driver->value, "SQLite") || sameWord(driver->value, "QSQLITE"))
        return SqlDialect::Backend::SQLite;
    if (sameWord(driver->value, "PostgreSQL") || sameWord(driver->value, "QPSQL"))
        return SqlDialect::Backend::PostgreSQL;
    reader.refuse(driver->line, QStringLiteral("the driver is not known; use Driver=SQLite or "
                                               "Driver=PostgreSQL."));
}

int portOf(const Reader &reader, const Setting &port) {
    bool digits = port.value.size() <= 5;
    for (const QChar c : port.value)
        digits = digits && c >= u'0' && c <= u'9';
    const int number = digits ? port.value.toInt() : 0;
    if (number < 1 || number > 65535)
        reader.refuse(port.line, QStringLiteral("Port must be a number from 1 to 65535."));
    return number;
}

QString sslModeOf(const Reader &reader, const Setting &mode) {
    for (const char *known : sslModes)
        if (sameWord(mode.value, known))
            return QString::fromLatin1(known);
    reader.refuse(mode.line, QStringLiteral("SslMode is not known; use disable, allow, prefer, "
                                            "require, verify-ca or verify-full."));
}

void readFileSettings(const Reader &reader, ConnectionSettings &settings) {
    for (const Setting &setting : reader.settings()) {
        if (setting.key == Key::Driver)
            continue;
        if (setting.key != Key::Journal)
            reader.refuse(setting.line,
                          QStringLiteral("%1 is a setting of a database server, which needs "
                                         "Driver=PostgreSQL; the database file (Driver=SQLite, "
                                         "the default) takes only Journal.")
                              .arg(setting.name));
        if (sameWord(setting.value, "DELETE"))
            settings.rollbackJournal = true;
        else if (!sameWord(setting.value, "WAL"))
            reader.refuse(setting.line, QStringLiteral("Journal is not known; use Journal=DELETE "
                                                       "or Journal=WAL."));
    }
}

void readServerSettings(const Reader &reader, ServerSettings &server) {
    for (const Setting &setting : reader.settings()) {
        switch (setting.key) {
        case Key::Driver:
            break;
        case Key::Journal:
            reader.refuse(setting.line, QStringLiteral("Journal is a setting of the database "
                                                       "file only; remove it with "
                                                       "Driver=PostgreSQL."));
        case Key::Host:
            server.host = setting.value;
            break;
        case Key::Port:
            server.port = portOf(reader, setting);
            break;
        case Key::Database:
            server.database = setting.value;
            break;
        case Key::User:
            server.user = setting.value;
            break;
        case Key::SslMode:
            server.sslMode = sslModeOf(reader, setting);
            break;
        case Key::Service:
            server.service = setting.value;
            break;
        }
    }
    if (server.database.isEmpty() && server.service.isEmpty())
        reader.refuseFile(QStringLiteral(": Driver=PostgreSQL needs Database= (or Service=)."));
}

} // namespace

ConnectionSettings parse(const QByteArray &bytes, const QString &shownName) {
    Reader reader(shownName);
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    else if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        reader.refuse(1, QStringLiteral("the file is saved as UTF-16. Save it as plain text "
                                        "(UTF-8)."));
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const int number = static_cast<int>(i + 1);
        reader.readLine(reader.lineText(line, number), number);
    }
    if (reader.settings().isEmpty())
        reader.refuseFile(QStringLiteral(" is empty. Write the database server's settings into "
                                         "it, or delete it to use the database file in the "
                                         "database folder."));
    ConnectionSettings settings;
    settings.backend = backendOf(reader, reader.find(Key::Driver));
    if (settings.backend == SqlDialect::Backend::SQLite)
        readFileSettings(reader, settings);
    else
        readServerSettings(reader, settings.server);
    return settings;
}

QByteArray readFile(const QString &path, const QString &shownName) {
    QFile file(path);
    if (QFileInfo(path).isDir())
        throw UserError(shownName + QStringLiteral(" is a folder, not a connection file."));
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(shownName + QStringLiteral(" cannot be read: ") + file.errorString());
    const QByteArray bytes = file.read(largestFile + 1);
    if (file.error() != QFileDevice::NoError)
        throw UserError(shownName + QStringLiteral(" cannot be read: ") + file.errorString());
    if (bytes.size() > largestFile)
        throw UserError(shownName + QStringLiteral(" is larger than %1 KiB: it is no connection "
                                                   "file.")
                                        .arg(largestFile / 1024));
    return bytes;
}

} // namespace connectstring

// Only a file that is not there means the database file of the database folder: one that
// is there but cannot be read (a dangling link, a folder, no permission) is refused.
ConnectionSettings Database::connectionSettingsFor(const QString &databaseFolder,
                                                   const QString &defaultDatabaseFolder) {
    const QString name = QString::fromLatin1(connectstring::fileName);
    const QString path = QDir(defaultDatabaseFolder).filePath(name);
    const QFileInfo info(path);
    ConnectionSettings settings;
    if (info.exists() || info.isSymLink())
        settings = connectstring::parse(connectstring::readFile(path, name), name);
    settings.sqliteFile = QDir(databaseFolder).filePath(QStringLiteral("kovreldb.db"));
    return settings;
}

ConnectionSettings Database::parseConnectString(const QString &text) {
    return connectstring::parse(text.toUtf8());
}

QString ServerSettings::shownName() const {
    QString where = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (port > 0)
        where += u':' + QString::number(port);
    QString name =
        QStringLiteral("database %1 on server %2")
            .arg(database.isEmpty() ? QStringLiteral("(of the service)") : database, where);
    if (!service.isEmpty())
        name += QStringLiteral(" (service %1)").arg(service);
    return name;
}

void ServerSettings::applyTo(QSqlDatabase &db) const {
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setConnectOptions(connectOptions());
}

QString ServerSettings::connectOptions() const {
    QStringList options{QStringLiteral("connect_timeout=10")};
    if (!sslMode.isEmpty())
        options << QStringLiteral("sslmode=") + sslMode;
    if (!service.isEmpty())
        options << QStringLiteral("service=") + service;
    return options.join(u';');
}
