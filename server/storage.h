#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <mutex>
#include <set>

namespace zhpserver {

// Where the data lives: an SQLite file, or a PostgreSQL database named by a
// URL postgresql://user[:password]@host[:port]/dbname[?option=value&...]
// (options such as sslmode or connect_timeout go to the client library).
struct DatabaseLocation
{
    enum Engine { SQLite, PostgreSQL };
    Engine engine = SQLite;
    QString path;     // SQLite
    QString host;     // PostgreSQL
    int port = 5432;
    QString name;
    QString user;
    QString password;
    QString options;  // "key=value;key=value"

    // A file path or a postgresql:// URL; URLs of other engines and
    // malformed ones are refused with the reason.
    static bool parse(const QString &text, DatabaseLocation &out, QString *error);
    // For logs and /status: the path, or the URL without its password.
    QString display() const;
};

// The database and its connections. Qt SQL connections belong to the thread
// that opened them, so every thread that touches the database gets its own
// named connection (opened on first use, closed by releaseThreadConnection()
// or when the storage is destroyed). Writes are serialised: within a process
// by one mutex, and on PostgreSQL across every server on the database by a
// transaction-scoped advisory lock (lockWrites()); reads run side by side.
class Storage
{
public:
    // The version this build writes; older files are upgraded in place on open.
    static constexpr int SchemaVersion = 3;

    explicit Storage(const QString &location);
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    // Creates or upgrades the schema up to `targetVersion` (tests build old
    // files with a lower one). False with `error` set when the database cannot
    // be opened or is newer than this build. The folder of a new SQLite file
    // must exist unless `createFolder` is set.
    bool open(QString *error, int targetVersion = SchemaVersion, bool createFolder = false);

    // The location as given (a file path or a URL).
    QString path() const { return m_path; }
    const DatabaseLocation &location() const { return m_location; }
    DatabaseLocation::Engine engine() const { return m_location.engine; }

    // SQLite: takes the file for this process alone, so that a second server
    // on the same file is refused (one-shot commands do not claim it). A
    // no-op on PostgreSQL, where several servers share the database.
    bool claimExclusive(QString *error);
    // True once the claimed file was deleted or replaced under the server;
    // logged loudly the first time. Writes are refused from then on.
    bool isLost();
    // Within a write transaction: waits until no other writer of the
    // database (in any server process) is inside one. False on failure.
    bool lockWrites(QSqlDatabase &db);

    // The calling thread's connection, opened on first use.
    QSqlDatabase connection();
    // Closes the calling thread's connection (worker threads call it before they end).
    void releaseThreadConnection();

    std::mutex &writeMutex() { return m_writeMutex; }

    // The schema version stored in the file, 0 when there is none.
    static int storedVersion(QSqlDatabase &db);

private:
    bool migrate(QSqlDatabase &db, int from, int to, QString *error);
    QString threadConnectionName() const;

    QString m_path;
    DatabaseLocation m_location;
    QString m_locationError;
    int m_claimFd = -1;
    std::atomic<bool> m_lost{false};
    QString m_prefix;
    std::mutex m_writeMutex;
    std::mutex m_namesMutex;
    std::set<QString> m_names;
    static std::atomic<int> s_instances;
};

// Runs one statement without parameters; logs and returns false on failure.
bool execSql(QSqlDatabase &db, const QString &sql, QString *error = nullptr);

// The statement `sql` prepared on `db`, the calling thread's connection, for
// its values to be bound and run. On PostgreSQL each connection keeps the
// statements it prepared, so that running one again costs one round trip to
// the database instead of three (prepare, execute, free); a kept statement is
// shared, so its rows must be read before the same text is asked for again.
// SQLite prepares within the process and gets a new statement each time.
QSqlQuery prepared(QSqlDatabase &db, const QString &sql, bool forwardOnly = false);

} // namespace zhpserver
