/*
 * Wraps one SQLite connection and the statements and transactions run on it. The constructor makes
 * the file owner-only, opens it, checks that it is a database, then turns on WAL, full syncs and
 * foreign keys. Statement compiles SQL against the connection's raw handle, and Transaction
 * brackets work between BEGIN IMMEDIATE and COMMIT or ROLLBACK. Statements and transactions use
 * the handle or the Database without owning it, so they must end before the Database closes.
 */
#include "store/database.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qvl::store {

namespace {

[[noreturn]] void fail(sqlite3 *db, int code, std::string_view what)
{
    std::string text(what);
    text += ": ";
    // With a handle, the connection's last message names the cause; without one, only the code's
    // generic text is available.
    text += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw Error(code, text);
}

// The file holds e-mail addresses and password hashes: only its owner may
// read it. Made so before SQLite opens it (its journal files take the
// database's mode), and mended when an older run left it wider.
void ownerOnly(const std::filesystem::path &file)
{
    // O_CREAT with 0600 gives a new file owner-only mode before SQLite first touches it.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error(SQLITE_CANTOPEN, "cannot open the database " + file.string() + ": " + std::strerror(errno));
    struct stat st {};
    // fchmod runs only when the permission bits differ, so a file that is already correct is left
    // untouched.
    const bool ok = ::fstat(fd, &st) == 0 && ((st.st_mode & 0777) == 0600 || ::fchmod(fd, 0600) == 0);
    const int err = errno;
    ::close(fd);
    if (!ok)
        throw Error(SQLITE_CANTOPEN, "cannot make the database " + file.string() + " private: " + std::strerror(err));
    for (const char *suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file;
        side += suffix;
        if (::stat(side.c_str(), &st) == 0 && (st.st_mode & 0777) != 0600)
            ::chmod(side.c_str(), 0600);
    }
}

} // namespace

bool Error::diskFull() const
{
    // Extended codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xff is 10, which is SQLITE_IOERR.
    const int primary = code_ & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

bool Error::busy() const
{
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Database::Database(const std::filesystem::path &file, std::chrono::milliseconds busyTimeout)
    : busyMs_(static_cast<int>(busyTimeout.count()))
{
    ownerOnly(file);
    // NOMUTEX drops SQLite's per-connection lock, so only one thread at a time may use this
    // Database.
    const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        std::string text = "cannot open the database " + file.string() + ": ";
        text += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // Open can return a handle even when it fails, so it is closed here; closing null does
        // nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(rc, text);
    }
    sqlite3_extended_result_codes(db_, 1);
    try {
        // The file must be a database before anything is changed in it.
        exec("SELECT count(*) FROM sqlite_schema");
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        if (!mode.step() || mode.text(0) != "wal")
            throw Error(SQLITE_ERROR, "the database " + file.string() + " cannot use WAL mode");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        // Set last: until here the connection has no busy handler, so the checks above fail at
        // once instead of waiting on another connection.
        sqlite3_busy_timeout(db_, busyMs_);
    } catch (...) {
        // A throwing constructor runs no destructor, so the handle is closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Database::~Database()
{
    if (db_)
        sqlite3_close(db_);
}

Database::Database(Database &&other) noexcept : db_(std::exchange(other.db_, nullptr)), busyMs_(other.busyMs_) {}

Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        if (db_)
            sqlite3_close(db_);
        db_ = std::exchange(other.db_, nullptr);
        busyMs_ = other.busyMs_;
    }
    return *this;
}

void Database::exec(std::string_view sql)
{
    // Copied so the SQL is terminated; sqlite3_exec runs each statement in the text in turn.
    const std::string text(sql);
    char *message = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string what = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw Error(rc, "database: " + what);
    }
}

Statement Database::prepare(std::string_view sql) { return Statement(db_, sql); }

std::int64_t Database::pragmaInt(std::string_view name)
{
    Statement s(db_, "PRAGMA " + std::string(name));
    return s.step() ? s.integer(0) : 0;
}

int Database::changes() { return sqlite3_changes(db_); }

bool Database::checkpoint(bool wait)
{
    if (!wait)
        sqlite3_busy_timeout(db_, 0);
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (!wait)
        sqlite3_busy_timeout(db_, busyMs_);
    if (rc == SQLITE_BUSY && !wait)
        return false;
    if (rc != SQLITE_OK)
        fail(db_, rc, "database checkpoint");
    return true;
}

Statement::Statement(sqlite3 *db, std::string_view sql) : db_(db)
{
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        fail(db, rc, "database statement");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement &&other) noexcept : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement &Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text now, so the view may end before step.
    const int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(db_, rc, "database bind");
    return *this;
}

Statement &Statement::bind(int index, std::int64_t value)
{
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK)
        fail(db_, rc, "database bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code throws; for example, SQLITE_BUSY after the busy timeout gives an Error whose
    // busy() is true.
    fail(db_, rc, "database step");
}

void Statement::run()
{
    while (step()) {
    }
}

std::string Statement::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    // A NULL column gives a null pointer and so an empty string; the byte count keeps any embedded
    // zero bytes.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

// IMMEDIATE takes the write lock at once, so a busy database fails here rather than partway
// through the work.
Transaction::Transaction(Database &db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.exec("ROLLBACK");
        } catch (...) {
            // A failed commit may have rolled back already; nothing is left to undo.
        }
    }
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    done_ = true;
}

} // namespace qvl::store
