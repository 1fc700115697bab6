// SQLite as a competent user would set it up for these questions: one table
// keyed by the ZIP number, an index for the state-and-city questions and one
// for the city questions (both folding case), statements prepared once, and
// the database opened read-only and immutable (no locking, no change checks).
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <string>

#include "backend.h"

namespace qvx::bench {
namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw BackendFailure("SQLite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// The ZIP number of a ZIP code text, as a host would parse it before binding.
std::int64_t ParseZip(const char* text) {
  std::int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return value;
}

// A path as the file name of a URI: the characters that end or escape a URI
// path are percent-encoded.
std::string UriOfPath(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#' || c == ' ') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

void Execute(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, sql);
}

// One query per kind, indexed by the kind's number. ?1 is the question's
// first text (or ZIP number), ?2 its second.
constexpr std::array<const char*, kAllKinds.size()> kQueries = {
    "SELECT city FROM zip WHERE zip = ?1",
    "SELECT state FROM zip WHERE zip = ?1",
    "SELECT zip FROM zip WHERE state = ?2 AND city = ?1 COLLATE NOCASE",
    "SELECT zip FROM zip WHERE state = ?1",
    "SELECT DISTINCT city COLLATE NOCASE FROM zip WHERE state = ?1",
    "SELECT DISTINCT state FROM zip WHERE city = ?1 COLLATE NOCASE",
    "SELECT DISTINCT state FROM zip ORDER BY state",
};

class SqliteBackend : public Backend {
 public:
  explicit SqliteBackend(const std::string& path) {
    const int opened =
        sqlite3_open_v2(UriOfPath(path).c_str(), &db_,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
      const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw BackendFailure("SQLite: cannot open " + path + ": " + message);
    }
    for (std::size_t i = 0; i < kQueries.size(); ++i) {
      if (sqlite3_prepare_v3(db_, kQueries[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i],
                             nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        Close();
        throw BackendFailure(std::string("SQLite: ") + kQueries[i] + ": " + message);
      }
    }
  }
  ~SqliteBackend() override { Close(); }
  SqliteBackend(const SqliteBackend&) = delete;
  SqliteBackend& operator=(const SqliteBackend&) = delete;

  const char* Name() const override { return "sqlite"; }

  bool Ask(QueryKind kind, const Question& question, ItemSink& sink) override {
    sqlite3_stmt* statement = statements_[static_cast<std::size_t>(kind)];
    sqlite3_reset(statement);
    switch (kind) {
      case QueryKind::kCityOfZip:
      case QueryKind::kStateOfZip:
        sqlite3_bind_int64(statement, 1, ParseZip(question.first.c_str()));
        break;
      case QueryKind::kZipsOfCity:
        BindText(statement, 2, question.second);
        [[fallthrough]];
      case QueryKind::kZipsOfState:
      case QueryKind::kCitiesOfState:
      case QueryKind::kStatesOfCity:
        BindText(statement, 1, question.first);
        break;
      case QueryKind::kAllStates:
        break;
    }
    bool any = false;
    int stepped;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
      any = true;
      switch (kind) {
        case QueryKind::kZipsOfCity:
        case QueryKind::kZipsOfState:
          sink.Zip(static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0)));
          break;
        case QueryKind::kCityOfZip:
        case QueryKind::kCitiesOfState:
          sink.CaseFoldedText(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
          break;
        default:
          sink.Text(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
          break;
      }
    }
    if (stepped != SQLITE_DONE) Fail(db_, kQueries[static_cast<std::size_t>(kind)]);
    return any;
  }

 private:
  void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    if (sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC) != SQLITE_OK) {
      Fail(db_, "bind");
    }
  }

  void Close() {
    for (sqlite3_stmt*& statement : statements_) {
      sqlite3_finalize(statement);
      statement = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
  }

  sqlite3* db_ = nullptr;
  std::array<sqlite3_stmt*, kQueries.size()> statements_{};
};

}  // namespace

void BuildSqliteDatabase(const std::vector<ZipRecord>& records, const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw BackendFailure("SQLite: cannot create " + path + ": " + message);
  }
  sqlite3_stmt* insert = nullptr;
  try {
    Execute(db, "BEGIN");
    Execute(db,
            "CREATE TABLE zip (zip INTEGER PRIMARY KEY, city TEXT NOT NULL, state TEXT NOT NULL)");
    if (sqlite3_prepare_v2(db, "INSERT INTO zip VALUES (?1, ?2, ?3)", -1, &insert, nullptr) !=
        SQLITE_OK) {
      Fail(db, "prepare insert");
    }
    for (const ZipRecord& record : records) {
      sqlite3_reset(insert);
      sqlite3_bind_int64(insert, 1, ParseZip(record.zip.c_str()));
      sqlite3_bind_text(insert, 2, record.city.data(), static_cast<int>(record.city.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, record.state.data(), static_cast<int>(record.state.size()),
                        SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) Fail(db, "insert " + record.zip);
    }
    sqlite3_finalize(insert);
    insert = nullptr;
    Execute(db, "CREATE INDEX zip_state_city ON zip (state, city COLLATE NOCASE)");
    Execute(db, "CREATE INDEX zip_city ON zip (city COLLATE NOCASE)");
    // The statistics let the planner skip from one state to the next for all
    // states instead of scanning the whole index (some 20 times faster here).
    Execute(db, "ANALYZE");
    Execute(db, "COMMIT");
  } catch (...) {
    sqlite3_finalize(insert);
    sqlite3_close(db);
    throw;
  }
  if (sqlite3_close(db) != SQLITE_OK) throw BackendFailure("SQLite: cannot close " + path);
}

std::unique_ptr<Backend> OpenSqliteBackend(const std::string& path) {
  return std::make_unique<SqliteBackend>(path);
}

}  // namespace qvx::bench
