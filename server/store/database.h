#pragma once
// A small RAII face of SQLite: one connection, prepared statements with
// bound parameters only, and a transaction that rolls back unless committed.
// Every failure is a store::Error carrying SQLite's code, so a caller can
// tell a full disk from a broken file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace qvl::store {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string &what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }
    // The disk or the file system refused to take more.
    bool diskFull() const;
    // Another connection held the database (a writer, as an operator's
    // sqlite3 session in a transaction) past the busy timeout.
    bool busy() const;

private:
    int code_;
};

class Statement;

class Database {
public:
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    // Opens (creating when missing) the file in WAL mode with full syncs, so
    // a committed transaction survives the process being killed at once.
    // The file and its journal are made readable by their owner only. A
    // statement that finds the database held by another connection waits up
    // to busyTimeout for it, then fails (Error::busy).
    explicit Database(const std::filesystem::path &file,
                      std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    ~Database();
    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs SQL without parameters (schema, pragmas).
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql);
    std::int64_t pragmaInt(std::string_view name);
    // Rows changed by the last statement.
    int changes();
    // Writes the WAL back into the database file and empties it. Without
    // wait it does what it can while a reader holds the database and returns
    // false when that left the WAL unemptied.
    bool checkpoint(bool wait = true);
    sqlite3 *handle() { return db_; }

private:
    sqlite3 *db_ = nullptr;
    int busyMs_ = 0;
};

class Statement {
public:
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement &operator=(Statement &&) = delete;

    // Parameters are numbered from 1.
    Statement &bind(int index, std::string_view text);
    Statement &bind(int index, std::int64_t value);
    // True while a row stands; false once done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    std::string text(int column) const;
    std::int64_t integer(int column) const;

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// BEGIN IMMEDIATE at construction; rolled back in the destructor unless
// commit() ran.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &db_;
    bool done_ = false;
};

} // namespace qvl::store
