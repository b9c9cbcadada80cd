/*
 * Parses a connection file strictly into ConnectionSettings. parse removes a UTF-8 byte order
 * mark, refuses UTF-16, splits the bytes into lines and gives each to a Reader, which checks the
 * text, splits it at ';' and records each Key=value part as a Setting with its line number; any
 * problem throws UserError at once through refuse or refuseFile. After the last line the Driver
 * setting picks the backend, and then only the settings that backend accepts are taken. readFile
 * fetches the bytes under a size cap, connectionSettingsFor joins the file with the database
 * folder, and the ServerSettings members turn the result into what Qt's PostgreSQL driver is
 * given.
 */
#include "data/ConnectString.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

namespace connectstring {
namespace {

// A connection file holds a few short lines; anything larger is some other file.
constexpr qint64 largestFile = 64 * 1024;

// Several spellings map to one Key through keyNames, so "Server" and "Host" set the same setting.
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

// The value kept is the spelling from this list, whatever letter case the file used.
constexpr const char *sslModes[] = {"disable", "allow",     "prefer",
                                    "require", "verify-ca", "verify-full"};

// The line is kept so later refusals, such as a key given twice, a bad port or an unknown driver,
// name the line where the setting stood.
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

    // The message is built from FileLineReason with the file's name, the line number and the
    // reason; no caller passes the value itself.
    [[noreturn]] void refuse(int line, const QString &reason) const {
        throw UserError(kovrel::lang(LanguageLine::FileLineReason)
                            .arg(m_shownName, QString::number(line), reason));
    }
    // The language line names the file by %1.
    [[noreturn]] void refuseFile(LanguageLine textLine) const {
        throw UserError(kovrel::lang(textLine).arg(m_shownName));
    }

    // One line as text; refuses bytes that are not plain UTF-8 text.
    QString lineText(const QByteArray &bytes, int line) const {
        if (bytes.contains('\0'))
            refuse(line, kovrel::lang(LanguageLine::LineHoldsNulByte));
        // Stateless decodes each line on its own. ConvertInitialBom keeps a byte order mark at a
        // line's start as a character, which the check below refuses as a format character; the
        // file's own leading mark is removed in parse.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                           QStringConverter::Flag::Stateless);
        const QString text = decoder(bytes);
        if (decoder.hasError())
            refuse(line, kovrel::lang(LanguageLine::LineIsNotUtf8));
        // Tabs pass; every other control or format character, such as a zero-width space, is
        // refused.
        for (const QChar c : text)
            if (c != u'\t' &&
                (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format))
                refuse(line, kovrel::lang(LanguageLine::LineHoldsControlCharacter));
        return text;
    }

    // The "Key=value" parts of one line.
    void readLine(const QString &text, int line) {
        // Empty parts are skipped, so a trailing ';' or ";;" between pairs is accepted.
        for (const QString &part : text.split(u';')) {
            const QString trimmed = part.trimmed();
            if (!trimmed.isEmpty())
                readPart(trimmed, line);
        }
    }

    const QList<Setting> &settings() const { return m_settings; }
    // Keys given twice are refused in readPart, so the first match is the only one.
    const Setting *find(Key key) const {
        for (const Setting &setting : m_settings)
            if (setting.key == key)
                return &setting;
        return nullptr;
    }

private:
    void readPart(const QString &part, int line) {
        // The split is at the first '='; a value holding a further '=' is refused below.
        const qsizetype equals = part.indexOf(u'=');
        // Without '=' the whole part might be a secret: it is never repeated.
        if (equals < 0) {
            if (isPasswordKey(part))
                refuse(line, kovrel::lang(LanguageLine::LineHoldsPassword).arg(passwordAdvice()));
            refuse(line, kovrel::lang(LanguageLine::TextIsNotKeyValue));
        }
        const QString name = part.left(equals).trimmed();
        const QString value = part.mid(equals + 1).trimmed();
        // The password test comes before the empty-name and unknown-key tests, so a password key
        // always gets its own message and its value is never echoed.
        if (isPasswordKey(name))
            refuse(line, kovrel::lang(LanguageLine::KeyIsPassword).arg(name, passwordAdvice()));
        if (name.isEmpty())
            refuse(line, kovrel::lang(LanguageLine::KeyMissingBeforeEquals));
        const std::optional<Key> key = keyNamed(name);
        if (!key)
            refuse(line, kovrel::lang(LanguageLine::UnknownConnectionKey).arg(name));
        // Duplicates are compared by Key, so "Host" on one line and "Server" on another count as
        // the same key given twice; the message cites the earlier line.
        for (const Setting &earlier : m_settings)
            if (earlier.key == *key)
                refuse(line, kovrel::lang(LanguageLine::KeyGivenTwice)
                                 .arg(name, QString::number(earlier.line)));
        if (value.isEmpty())
            refuse(line, kovrel::lang(LanguageLine::KeyHasNoValue).arg(name));
        // A value holding whitespace, '=', a quote, a backslash or ';' is refused; the message
        // names only the key.
        for (const QChar c : value)
            if (c.isSpace() || c == u'=' || c == u'\'' || c == u'"' || c == u'\\' || c == u';')
                refuse(line, kovrel::lang(LanguageLine::ValueHoldsForbiddenCharacter).arg(name));
        m_settings.append({*key, name, value, line});
    }

    // Password, PWD, passwd, "pass word", "Jet OLEDB:Database Password", PGPASSWORD, ...:
    // compared by its letters and digits only.
    static bool isPasswordKey(const QString &key) {
        // Example: "Jet OLEDB:Database Password" becomes "jetoledbdatabasepassword", which
        // contains "pass"; a bare "PW" becomes exactly "pw".
        QString letters;
        for (const QChar c : key)
            if (c.isLetterOrNumber())
                letters += c.toLower();
        return letters.contains(QLatin1String("pass")) || letters.contains(QLatin1String("pwd")) ||
               letters == QLatin1String("pw");
    }

    static QString passwordAdvice() {
        return kovrel::lang(LanguageLine::PasswordNeverInConnectionFile);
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
    // A file without Driver means SQLite; both the plain names and Qt's driver names are accepted,
    // in any letter case.
    if (!driver || sameWord(driver->value, "SQLite") || sameWord(driver->value, "QSQLITE"))
        return SqlDialect::Backend::SQLite;
    if (sameWord(driver->value, "PostgreSQL") || sameWord(driver->value, "QPSQL"))
        return SqlDialect::Backend::PostgreSQL;
    // refuse never returns, so the function needs no final return.
    reader.refuse(driver->line, kovrel::lang(LanguageLine::UnknownDriver));
}

int portOf(const Reader &reader, const Setting &port) {
    // Only digits, at most five of them: "+80", "0x50" or "80a" give 0 and are refused, and the
    // length cap keeps toInt far from overflow. Then 1 to 65535: "70000" is refused.
    bool digits = port.value.size() <= 5;
    for (const QChar c : port.value)
        digits = digits && c >= u'0' && c <= u'9';
    const int number = digits ? port.value.toInt() : 0;
    if (number < 1 || number > 65535)
        reader.refuse(port.line, kovrel::lang(LanguageLine::PortOutOfRange));
    return number;
}

QString sslModeOf(const Reader &reader, const Setting &mode) {
    for (const char *known : sslModes)
        if (sameWord(mode.value, known))
            return QString::fromLatin1(known);
    reader.refuse(mode.line, kovrel::lang(LanguageLine::UnknownSslMode));
}

// A database file accepts only Driver and Journal; any other key is refused, named as the file
// spelled it.
void readFileSettings(const Reader &reader, ConnectionSettings &settings) {
    for (const Setting &setting : reader.settings()) {
        if (setting.key == Key::Driver)
            continue;
        if (setting.key != Key::Journal)
            reader.refuse(
                setting.line,
                kovrel::lang(LanguageLine::ServerSettingNeedsPostgreSQL).arg(setting.name));
        // DELETE asks for a rollback journal; WAL leaves the default, so Journal=WAL has no effect
        // beyond being accepted.
        if (sameWord(setting.value, "DELETE"))
            settings.rollbackJournal = true;
        else if (!sameWord(setting.value, "WAL"))
            reader.refuse(setting.line, kovrel::lang(LanguageLine::UnknownJournal));
    }
}

void readServerSettings(const Reader &reader, ServerSettings &server) {
    for (const Setting &setting : reader.settings()) {
        // The switch covers every Key; refuse never returns, so the Journal case does not fall
        // into Host.
        switch (setting.key) {
        case Key::Driver:
            break;
        case Key::Journal:
            reader.refuse(setting.line, kovrel::lang(LanguageLine::JournalOnlyForDatabaseFile));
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
    // A service may supply the database from the service file, so one of the two is enough.
    if (server.database.isEmpty() && server.service.isEmpty())
        reader.refuseFile(LanguageLine::PostgreSQLNeedsDatabase);
}

} // namespace

ConnectionSettings parse(const QByteArray &bytes, const QString &shownName) {
    Reader reader(shownName);
    QByteArray text = bytes;
    // The UTF-8 mark is removed here; a UTF-16 mark is refused before splitting, so such a file is
    // named as UTF-16 instead of failing per line on its zero bytes.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    else if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        reader.refuse(1, kovrel::lang(LanguageLine::FileIsUtf16));
    // Lines split at '\n' and lose a final '\r', so CRLF files read the same; the empty piece
    // after a last newline yields no settings.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const int number = static_cast<int>(i + 1);
        reader.readLine(reader.lineText(line, number), number);
    }
    // A file of only blank lines, spaces or ';' is refused as empty.
    if (reader.settings().isEmpty())
        reader.refuseFile(LanguageLine::ConnectionFileEmpty);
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
    // A folder is refused by name before an open is tried.
    if (QFileInfo(path).isDir())
        throw UserError(kovrel::lang(LanguageLine::ConnectionFileIsFolder).arg(shownName));
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(kovrel::lang(LanguageLine::ConnectionFileCannotBeRead)
                            .arg(shownName, file.errorString()));
    // At most one byte beyond the limit is read: a file of exactly 64 KiB passes, one of 65 537
    // bytes is refused.
    const QByteArray bytes = file.read(largestFile + 1);
    if (file.error() != QFileDevice::NoError)
        throw UserError(kovrel::lang(LanguageLine::ConnectionFileCannotBeRead)
                            .arg(shownName, file.errorString()));
    if (bytes.size() > largestFile)
        throw UserError(kovrel::lang(LanguageLine::ConnectionFileTooLarge)
                            .arg(shownName)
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
    // exists() follows links, so a dangling link needs isSymLink to reach readFile and be refused
    // there; with no file the defaults (SQLite, WAL) stay.
    if (info.exists() || info.isSymLink())
        settings = connectstring::parse(connectstring::readFile(path, name), name);
    // The file path is set for every backend, taken from the database folder, while the connection
    // file is looked up in the default folder.
    settings.sqliteFile = QDir(databaseFolder).filePath(QStringLiteral("kovreldb.db"));
    return settings;
}

ConnectionSettings Database::parseConnectString(const QString &text) {
    // Text is parsed as its UTF-8 bytes, named by the default file name in messages.
    return connectstring::parse(text.toUtf8());
}

QString ServerSettings::shownName() const {
    // An empty host is shown as localhost, and the port only when one was given.
    QString where = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (port > 0)
        where += u':' + QString::number(port);
    QString name =
        kovrel::lang(LanguageLine::DatabaseOnServer)
            .arg(database.isEmpty() ? kovrel::lang(LanguageLine::OfTheService) : database, where);
    if (!service.isEmpty())
        name = kovrel::lang(LanguageLine::NameWithService).arg(name, service);
    return name;
}

void ServerSettings::applyTo(QSqlDatabase &db) const {
    db.setHostName(host);
    // Port 0 means none was given, leaving the driver's default port.
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setConnectOptions(connectOptions());
}

QString ServerSettings::connectOptions() const {
    // A ten-second connect timeout is always passed; the options are joined with ';'.
    QStringList options{QStringLiteral("connect_timeout=10")};
    if (!sslMode.isEmpty())
        options << QStringLiteral("sslmode=") + sslMode;
    if (!service.isEmpty())
        options << QStringLiteral("service=") + service;
    return options.join(u';');
}
