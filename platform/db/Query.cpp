/*
 * TDbQuery runs the SQL held in its lines through a TDbConnection's handle: Open reads every row
 * of the result into memory at once, and navigation, field reads and edits then work on that copy.
 * A select over one ordinary table also fetches each row's rowid, and a field may be written only
 * when its result name matches a declared column of that table. Edit or Append fills an edit
 * buffer that TField::SetValue writes into, and Post turns the marked fields into one INSERT or
 * UPDATE keyed by rowid, then reads the row back. Statement wraps prepare, bind, step and column
 * reads, converting text between code page 936 and UTF-8 both ways.
 */
#include "platform/db/Query.h"

#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Alias of the rowid column that Open puts before the statement's own columns; column 0 is then
// read as the identifier and gets no field.
constexpr const char* kRowidColumn = "__rowid__";

std::string ErrorText(sqlite3* db) { return sys::Utf8ToAnsi(sqlite3_errmsg(db)); }
// What SQLite reported last on the connection, with its code.
EDatabaseError Failure(sqlite3* db) { return EDatabaseError(ErrorText(db), sqlite3_errcode(db) & 0xff); }

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    const char* tail = nullptr;
    std::string utf8 = sys::AnsiToUtf8(sql);
    if (sqlite3_prepare_v2(db, utf8.c_str(), (int)utf8.size(), &st_, &tail) != SQLITE_OK)
      throw Failure(db);
    // SQLite gives no statement, without an error, when the text holds only blanks or comments.
    if (!st_) throw EDatabaseError("The statement is empty");
    // One statement per call, so that nothing can be smuggled in after it.
    for (; tail && *tail; ++tail)
      if ((unsigned char)*tail > ' ' && *tail != ';')
        throw EDatabaseError("Characters found after end of SQL statement.");
  }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return st_; }
  void Bind(int index, const TDbValue& v) {
    int rc = SQLITE_OK;
    switch (v.GetKind()) {
      case TDbValue::Kind::Null:
        rc = sqlite3_bind_null(st_, index);
        break;
      case TDbValue::Kind::Integer:
        rc = sqlite3_bind_int64(st_, index, v.AsInt64());
        break;
      case TDbValue::Kind::Float:
        rc = sqlite3_bind_double(st_, index, v.AsFloat());
        break;
      case TDbValue::Kind::Text: {
        std::string utf8 = sys::AnsiToUtf8(v.AsString());
        // The UTF-8 copy dies at the end of this case, so SQLITE_TRANSIENT makes SQLite keep its
        // own copy.
        rc = sqlite3_bind_text(st_, index, utf8.data(), (int)utf8.size(), SQLITE_TRANSIENT);
        break;
      }
    }
    if (rc != SQLITE_OK) throw Failure(db_);
  }
  // Steps once; true while a row is there.
  bool Step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw Failure(db_);
  }
  // The stored type of the value in this row decides the kind; text and blobs both come back as
  // text, with the length taken from sqlite3_column_bytes so bytes after a NUL are kept.
  TDbValue Column(int i) const {
    switch (sqlite3_column_type(st_, i)) {
      case SQLITE_NULL:
        return TDbValue();
      case SQLITE_INTEGER:
        return TDbValue::FromInteger(sqlite3_column_int64(st_, i));
      case SQLITE_FLOAT:
        return TDbValue::FromFloat(sqlite3_column_double(st_, i));
      default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return TDbValue::FromText(sys::Utf8ToAnsi(std::string(p ? p : "", sqlite3_column_bytes(st_, i))));
      }
    }
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

// The columns of a table as declared, or nothing when there is no such table.
std::vector<std::string> TableColumns(sqlite3* db, const std::string& table) {
  std::vector<std::string> cols;
  // Column 1 of table_info is the column name; a table that does not exist yields no rows rather
  // than an error.
  Statement st(db, "PRAGMA table_info(" + sqltext::QuoteIdentifier(table) + ")");
  while (st.Step()) cols.push_back(st.Column(1).AsString());
  return cols;
}

}  // namespace

// A field holds only its query and index; its value always comes from the query's current row or
// edit buffer.
const TDbValue& TField::Value() const { return query_->CurrentValue(index_); }

void TField::SetValue(const TDbValue& v) { query_->SetFieldValue(index_, v); }

TDbQuery::TDbQuery(TComponent* owner) : TComponent(owner) {}

TDbQuery::~TDbQuery() = default;

void TDbQuery::SetConnection(TDbConnection* c) {
  // Closing first drops rows and fields read through the previous connection.
  Close();
  connection_ = c;
}

void TDbQuery::Notification(TComponent* component, TOperation op) {
  // Forgets a connection that is being freed, so nothing later uses the dangling pointer.
  if (op == TOperation::opRemove && component == connection_) {
    Close();
    connection_ = nullptr;
  }
}

// Keys are lowered here and in BindParams, so ":Id" and SetParam("ID", ...) meet under "id".
void TDbQuery::SetParam(const std::string& name, const TDbValue& v) { params_[sys::LowerCase(name)] = v; }

std::string TDbQuery::Statement() const {
  std::string text;
  // Lines are joined with CRLF between them and none after the last.
  for (int i = 0; i < sql_.Count(); ++i) text += (i ? "\r\n" : "") + sql_[i];
  return text;
}

static void BindParams(Statement& st, const std::map<std::string, TDbValue>& params) {
  int n = sqlite3_bind_parameter_count(st.get());
  for (int i = 1; i <= n; ++i) {
    const char* name = sqlite3_bind_parameter_name(st.get(), i);
    if (!name) throw EDatabaseError("Parameters must be named");
    // name + 1 drops the prefix character, so ":Id" becomes "id"; a bare "?" has no name and
    // raises above.
    std::string key = sys::LowerCase(sys::Utf8ToAnsi(name + 1));
    auto it = params.find(key);
    if (it == params.end()) throw EDatabaseError("Parameter '" + key + "' has no value");
    st.Bind(i, it->second);
  }
}

void TDbQuery::Open() {
  if (Active()) return;
  if (!connection_) throw EDatabaseError(Name() + ": Missing Connection or ConnectionString");
  connection_->Open();
  sqlite3* db = connection_->Handle();
  std::string sql = Statement();

  // A select over one table also fetches each row's identifier, which editing needs.
  std::string table;
  std::vector<std::string> columns;
  sqltext::SingleTableSelect single;
  std::unique_ptr<::Statement> st;
  // The text is split at single.afterSelect and " rowid AS __rowid__," is put between the halves,
  // so the identifier is the first result column.
  if (sqltext::FindSingleTable(sql, single)) {
    columns = TableColumns(db, single.table);
    if (!columns.empty()) {
      try {
        st = std::make_unique<::Statement>(
            db, sql.substr(0, single.afterSelect) + " rowid AS " + kRowidColumn + "," + sql.substr(single.afterSelect));
        table = single.table;
      } catch (const EDatabaseError&) {
        // Not an ordinary table after all (a view, say): read-only rows.
      }
    }
  }
  if (!st) st = std::make_unique<::Statement>(db, sql);
  // first is 1 only when the rowid column was added; a statement with no result columns beyond it
  // (an UPDATE gives 0) is refused.
  int first = table.empty() ? 0 : 1;
  int count = sqlite3_column_count(st->get());
  if (count <= first) throw EDatabaseError("The statement does not return a result set");

  BindParams(*st, params_);
  std::vector<std::unique_ptr<TField>> fields;
  // Field indexes count from 0 after the rowid column; column_ stays empty for results that match
  // no declared column (an expression, an alias), which makes that field read-only.
  for (int i = first; i < count; ++i) {
    std::unique_ptr<TField> f(new TField(this, i - first, sys::Utf8ToAnsi(sqlite3_column_name(st->get(), i))));
    for (const std::string& c : columns)
      if (sys::SameText(c, f->name_)) {
        f->column_ = c;
        break;
      }
    fields.push_back(std::move(f));
  }
  std::vector<Row> rows;
  while (st->Step()) {
    Row r;
    if (first) r.rowid = sqlite3_column_int64(st->get(), 0);
    for (int i = first; i < count; ++i) r.values.push_back(st->Column(i));
    rows.push_back(std::move(r));
  }
  // Members change only after every row was read, so a failing step leaves the query closed with
  // nothing half filled.
  fields_ = std::move(fields);
  rows_ = std::move(rows);
  table_ = table;
  cursor_ = 0;
  state_ = TDataSetState::dsBrowse;
}

void TDbQuery::Close() {
  state_ = TDataSetState::dsInactive;
  fields_.clear();
  rows_.clear();
  cursor_ = 0;
  table_.clear();
  // Pending edits are dropped without being written.
  buffer_.clear();
  modified_.clear();
}

int TDbQuery::ExecSQL() {
  if (!connection_) throw EDatabaseError(Name() + ": Missing Connection or ConnectionString");
  connection_->Open();
  sqlite3* db = connection_->Handle();
  ::Statement st(db, Statement());
  BindParams(st, params_);
  // Any rows the statement returns are stepped through and discarded.
  while (st.Step()) {
  }
  // SQLite's count of rows changed by the most recent INSERT, UPDATE or DELETE on the connection.
  return sqlite3_changes(db);
}

void TDbQuery::CheckActive() const {
  if (!Active()) throw EDatabaseError(Name() + ": Cannot perform this operation on a closed dataset");
}

void TDbQuery::First() {
  CheckActive();
  // Moving to the start throws away a pending edit, while Next below writes it.
  if (state_ != TDataSetState::dsBrowse) Cancel();
  cursor_ = 0;
}

void TDbQuery::Next() {
  CheckActive();
  if (state_ != TDataSetState::dsBrowse) Post();
  // cursor_ equal to rows_.size() means past the last row; it never goes further.
  if (cursor_ < rows_.size()) ++cursor_;
}

TField* TDbQuery::FindField(const std::string& name) {
  for (auto& f : fields_)
    if (sys::SameText(f->name_, name)) return f.get();
  return nullptr;
}

TField& TDbQuery::FieldByName(const std::string& name) {
  TField* f = FindField(name);
  if (!f) throw EDatabaseError(Name() + ": Field '" + name + "' not found");
  return *f;
}

const TDbValue& TDbQuery::CurrentValue(int index) const {
  static const TDbValue kNothing;
  // While editing or inserting, fields read the buffer, so a written value shows before Post; past
  // the last row every field reads the same null value.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return buffer_.at(index);
  if (cursor_ < rows_.size()) return rows_[cursor_].values.at(index);
  return kNothing;
}

void TDbQuery::SetFieldValue(int index, const TDbValue& v) {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    throw EDatabaseError(Name() + ": Dataset not in edit or insert mode");
  if (fields_.at(index)->column_.empty())
    throw EDatabaseError(Name() + ": Field '" + fields_[index]->name_ + "' cannot be modified");
  buffer_.at(index) = v;
  // Only fields marked here go into the INSERT or UPDATE that Post builds.
  modified_.at(index) = true;
}

void TDbQuery::Append() {
  CheckActive();
  if (!CanModify()) throw EDatabaseError(Name() + ": Cannot modify a read-only dataset");
  if (state_ != TDataSetState::dsBrowse) Post();
  // A new row starts with every field null and none marked.
  buffer_.assign(fields_.size(), TDbValue());
  modified_.assign(fields_.size(), false);
  state_ = TDataSetState::dsInsert;
}

void TDbQuery::Edit() {
  CheckActive();
  // Calling Edit while already editing or inserting keeps the buffer as it is.
  if (state_ != TDataSetState::dsBrowse) return;
  if (!CanModify()) throw EDatabaseError(Name() + ": Cannot modify a read-only dataset");
  if (Eof()) throw EDatabaseError(Name() + ": Cannot edit: there is no current record");
  buffer_ = rows_[cursor_].values;
  modified_.assign(fields_.size(), false);
  state_ = TDataSetState::dsEdit;
}

void TDbQuery::Cancel() {
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) state_ = TDataSetState::dsBrowse;
  // An insert has added nothing to rows_ yet, so dropping the buffer undoes it.
  buffer_.clear();
  modified_.clear();
}

TDbQuery::Row TDbQuery::ReadRow(int64_t rowid) {
  std::string sql = "SELECT ";
  std::vector<int> read;
  for (size_t i = 0; i < fields_.size(); ++i)
    if (!fields_[i]->column_.empty()) {
      sql += (read.empty() ? "" : ",") + sqltext::QuoteIdentifier(fields_[i]->column_);
      read.push_back((int)i);
    }
  // Starts from the buffer, so fields with no column keep what they held; when the row cannot be
  // found the written values stand.
  Row r{rowid, buffer_};
  // The row is read back so defaults, triggers and SQLite's type conversions show as stored.
  if (read.empty()) return r;
  ::Statement st(connection_->Handle(), sql + " FROM " + sqltext::QuoteIdentifier(table_) + " WHERE rowid=?");
  st.Bind(1, TDbValue::FromInteger(rowid));
  if (st.Step())
    for (size_t k = 0; k < read.size(); ++k) r.values[read[k]] = st.Column((int)k);
  return r;
}

void TDbQuery::Post() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  if (!connection_) throw EDatabaseError(Name() + ": Missing Connection or ConnectionString");
  sqlite3* db = connection_->Handle();
  std::vector<int> changed;
  for (size_t i = 0; i < fields_.size(); ++i)
    if (modified_[i]) changed.push_back((int)i);
  std::string table = sqltext::QuoteIdentifier(table_);

  if (state_ == TDataSetState::dsInsert) {
    std::string cols, marks;
    for (int i : changed) {
      cols += (cols.empty() ? "" : ",") + sqltext::QuoteIdentifier(fields_[i]->column_);
      marks += marks.empty() ? "?" : ",?";
    }
    ::Statement st(db, changed.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                       : "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")");
    for (size_t k = 0; k < changed.size(); ++k) st.Bind((int)k + 1, buffer_[changed[k]]);
    st.Step();
    // The new row goes to the end of rows_, whatever order the select had, and becomes current.
    rows_.push_back(ReadRow(sqlite3_last_insert_rowid(db)));
    cursor_ = rows_.size() - 1;
  } else if (!changed.empty()) {
    std::string sets;
    for (int i : changed) sets += (sets.empty() ? "" : ",") + sqltext::QuoteIdentifier(fields_[i]->column_) + "=?";
    ::Statement st(db, "UPDATE " + table + " SET " + sets + " WHERE rowid=?");
    for (size_t k = 0; k < changed.size(); ++k) st.Bind((int)k + 1, buffer_[changed[k]]);
    st.Bind((int)changed.size() + 1, TDbValue::FromInteger(rows_[cursor_].rowid));
    st.Step();
    // Anything but one changed row means the row was removed or its rowid changed since Open.
    if (sqlite3_changes(db) != 1) throw EDatabaseError(Name() + ": Row cannot be located for updating");
    rows_[cursor_] = ReadRow(rows_[cursor_].rowid);
  }
  // Reached only when the write succeeded; a failure raises before this and leaves the buffer and
  // edit mode in place for another Post or Cancel.
  state_ = TDataSetState::dsBrowse;
  buffer_.clear();
  modified_.clear();
}
