/*
 * Reads and writes the two local databases: the system one through ADOConnection and Adodb, the
 * personal one through AdoConnSecond and ADOSecond. Each operation resets one of the two shared
 * queries with Prepare, binds its values as parameters, opens it and reads fields as text.
 * Single-row saves go through StoreRow, which edits the first row found or appends one, posts it,
 * and turns a failure into a log line and false. SaveChatLines runs many SaveChatMsg calls inside
 * one TDbBatch and works out how many of the rows stay kept.
 */
#include "core/uDataOperate.h"

#include <functional>
#include <initializer_list>
#include <memory>

#include "core/DataNotice.h"
#include "core/uHelpers.h"
#include "core/uSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

// The constructor does not set this; the destructor clears it only while it still points at the
// module being destroyed, so a newer module stays named.
TData* Data = nullptr;
TNetBackUrl CurrentNetBackUrl;
std::string DomainName;
// Zero until ReadDomainHintDate fills it together with DomainName.
int HintDateNumber = 0;

namespace {

// Every operation starts over: close the shared query and give it its own statement.
TDbQuery& Prepare(TDbQuery* q, std::initializer_list<std::string> lines) {
  // Closing comes first, and old parameters are cleared, so nothing of the previous statement
  // carries over into the new one.
  q->Close();
  q->SQL().Clear();
  q->ClearParams();
  for (const std::string& line : lines) q->SQL().Add(line);
  return *q;
}

std::string Text(TDbQuery& q, const char* field) { return q.FieldByName(field).AsString(); }

void Set(TDbQuery& q, const char* field, const std::string& value) { q.FieldByName(field).SetAsString(value); }

// Fills the first row of the open query, or a new row when it has none, and posts it. Only
// the storing is guarded: its failure is logged with `failure` appended (and its cause, in
// the user's words, goes to `why`). Whether it stored.
bool StoreRow(TDbQuery& q, const char* failure, const std::function<void(bool isNew)>& fill,
              std::string* why = nullptr) {
  try {
    // The choice follows the result: SaveChatMsg opens "where 1=0", so it always appends, while
    // SaveDomaniHintDate edits its first row whenever one exists.
    bool isNew = q.IsEmpty();
    if (isNew)
      q.Append();
    else
      q.Edit();
    fill(isNew);
    q.Post();
    return true;
  } catch (const std::exception& e) {
    // Discards the pending append or edit, so the next Prepare does not find the shared query
    // still in edit state.
    q.Cancel();
    WriteErrorLog(std::string(e.what()) + failure);
    // `why` is written only on failure; on success it keeps whatever it held.
    if (why) *why = StoreFailureReason(e);
    return false;
  }
}

// Dates as text sort like the dates themselves.
std::string DateText(TDateTime t) { return dt::DateToStr(t); }

}  // namespace

// Builds two connection-and-query pairs with the module as owner: Adodb runs over ADOConnection,
// and ADOSecond over AdoConnSecond.
TData::TData(TComponent* owner) : TDataModule(owner) {
  SetName("Data");
  ADOConnection = New<TDbConnection>(this);
  ADOConnection->SetName("ADOConnection");
  Adodb = New<TDbQuery>(this);
  Adodb->SetName("Adodb");
  Adodb->SetConnection(ADOConnection);
  ADOSecond = New<TDbQuery>(this);
  ADOSecond->SetName("ADOSecond");
  AdoConnSecond = New<TDbConnection>(this);
  AdoConnSecond->SetName("AdoConnSecond");
  ADOSecond->SetConnection(AdoConnSecond);
  // Nothing is connected here; DataModuleCreate opens the connections once the components exist.
  OnCreate = TNotifyEvent(this, &TData::DataModuleCreate);
}

TData::~TData() {
  if (Data == this) Data = nullptr;
}

void TData::DataModuleCreate(TObject*) {
  // A file that opened at start may be gone or locked by now; the program goes on without it.
  for (auto [db, connection] : {std::pair{&SystemDb, ADOConnection}, std::pair{&PersonalDb, AdoConnSecond}}) {
    // A database that did not open at start leaves its connection closed, so operations on it fail
    // when they open their query.
    if (!db->Opened) continue;
    try {
      connection->SetConnectionString(db->ConnectionString);
      connection->Open();
    } catch (const std::exception& e) {
      WriteErrorLog(std::string(e.what()) + "TData.DataModuleCreate出错");
    }
  }
}

std::string TData::ReadConfig(const std::string& sectionName, const std::string& keyName) {
  TDbQuery& q =
      Prepare(Adodb, {"select * from config where SectionName=:SectionName and KeyName=:KeyName order by Id"});
  q.SetParam("SectionName", sectionName);
  q.SetParam("KeyName", keyName);
  q.Open();
  std::string value = Text(q, "KeyValue");
  q.Close();
  return value;
}

void TData::ReadHostList(std::vector<THostLine>& lines) {
  TDbQuery& q = Prepare(Adodb, {"select * from hostlist order by id"});
  q.Open();
  // An empty table leaves the caller's vector as it was, so entries it already held are kept.
  if (q.IsEmpty()) return;
  lines.clear();
  for (; !q.Eof(); q.Next()) lines.push_back({Text(q, "Hostname"), Text(q, "HostDescription")});
}

std::string TData::GetAddress() {
  std::string line;
  // Runs on ADOSecond and finishes before Adodb is reset, so the line text is copied out before
  // the second query starts.
  ReadLineConfig(line);
  TDbQuery& q = Prepare(Adodb, {"select * from HostList where HostDescription=:Line order by Id"});
  q.SetParam("Line", line);
  try {
    q.Open();
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "Tdata.GetAddress:string,出错");
    // Logged, then raised again, so the caller still sees the failure.
    throw;
  }
  return Text(q, "HostName");
}

void TData::ReadLineConfig(std::string& line) {
  TDbQuery& q = Prepare(ADOSecond, {"select * from SelfConfig where KeyName='Line' order by Id"});
  q.Open();
  // With no Line row, `line` keeps its value; GetAddress starts from "", so it then looks for a
  // host with an empty description.
  if (!q.IsEmpty()) line = Text(q, "KeyValue");
}

bool TData::SaveLineConfig1(const TLineConfig& config) {
  // The row of this key, not whatever row comes first: ReadLineConfig looks for it by key.
  TDbQuery& q = Prepare(ADOSecond, {"select Id,KeyName,KeyValue  from SelfConfig where KeyName=:KeyName order by Id"});
  q.SetParam("KeyName", config.KeyName);
  q.Open();
  return StoreRow(q, "Tdata.SaveLineConfig1,出错", [&](bool isNew) {
    // An existing row already matched on KeyName, so only a new row needs the key written.
    if (isNew) Set(q, "KeyName", config.KeyName);
    Set(q, "KeyValue", config.KeyValue);
  });
}

void TData::ReadShortMessages(TStringList& list) {
  TDbQuery& q = Prepare(ADOSecond, {"select * from Shortmessage order by Id"});
  q.Open();
  // Adds to the list without clearing it first.
  for (; !q.Eof(); q.Next()) list.Add(Text(q, "ShortWord"));
}

bool TData::SaveShorMessage(const std::string& word) {
  TDbQuery& q = Prepare(ADOSecond, {"Select * from ShortMessage where ShortWord=:ShortWord"});
  q.SetParam("ShortWord", word);
  q.Open();
  // A phrase already there returns true without writing, so phrases are never stored twice.
  if (!q.IsEmpty()) return true;
  // The query is empty at this point, so StoreRow always appends here.
  return StoreRow(q, "Tdata.SaveShorMessage,出错", [&](bool) { Set(q, "ShortWord", word); });
}

void TData::ReadDomainHintDate() {
  // Only the lowest Id counts; any later rows are ignored.
  TDbQuery& q = Prepare(ADOSecond, {"select * from DomainCallDate order by Id limit 1"});
  q.Open();
  DomainName = Text(q, "DomainName");
  HintDateNumber = q.FieldByName("HintDateNumber").AsInteger();
}

bool TData::SaveDomaniHintDate(const std::string& domainName, int hintDateNumber) {
  // One reminder row: ReadDomainHintDate reads the first, so a changed domain goes there.
  TDbQuery& q = Prepare(ADOSecond, {"select * from DomainCallDate order by Id limit 1"});
  q.Open();
  // Edits the first row when there is one, otherwise appends, so saves through here keep a single
  // reminder row.
  return StoreRow(q, "Tdata.SaveDomaniHintDate,出错", [&](bool) {
    q.FieldByName("HintDateNumber").SetAsInteger(hintDateNumber);
    Set(q, "DomainName", domainName);
  });
}

void TData::ReadChatMsg(const std::string& friendNumber, std::vector<TChatRecord>& msgs) {
  TDbQuery& q = Prepare(ADOSecond,
                        {"select * from ChatMsg where FriendNumber=:FriendNumber", "and ChatDate>=:Since order by Id"});
  q.SetParam("FriendNumber", friendNumber);
  // Thirty days back from now, as date text; rows whose ChatDate text sorts at or after it are
  // returned.
  q.SetParam("Since", DateText(dt::Now() - 30));
  q.Open();
  msgs.clear();
  for (; !q.Eof(); q.Next()) {
    TChatRecord r;
    // Only the message text is filled; each record's ChatDate and FriendNumber keep their
    // defaults.
    r.ChatMsg = Text(q, "ChatMsg");
    msgs.push_back(r);
  }
}

bool TData::SaveChatMsg(const TChatRecord& record, std::string* why) {
  // Yields an empty data set with the table's columns, so StoreRow appends a new row.
  TDbQuery& q = Prepare(ADOSecond, {"select * from ChatMsg where 1=0"});
  q.Open();
  return StoreRow(
      q, "TData.SaveChatMsg出错",
      [&](bool) {
        Set(q, "ChatDate", DateText(record.ChatDate));
        Set(q, "ChatMsg", record.ChatMsg);
        Set(q, "FriendNumber", record.FriendNumber);
      },
      why);
}

size_t TData::SaveChatLines(const std::vector<TChatLines>& conversations, TDateTime date, std::string& why) {
  // Returns before touching the connection, with nothing stored.
  if (!PersonalDb.Opened) {
    why = "个人信息数据库不能使用";
    return 0;
  }
  size_t stored = 0;
  std::unique_ptr<TDbBatch> batch;
  // began records whether the batch opened a transaction; committing marks the final commit, so
  // that a throw from it ends with nothing kept and no second commit.
  bool began = false, committing = false;
  // What was written is kept once it is committed. A failed write may have rolled the whole
  // transaction back already, and a failed commit rolls it back; without a transaction each
  // row was its own.
  auto settle = [&]() -> size_t {
    // The final commit threw, so the transaction is already rolled back.
    if (committing) return 0;
    // Without a transaction every posted row was already its own, so all are kept. Inside one,
    // they survive only while the batch still holds it: with 500 rows posted before the 501st
    // fails, that gives 500, or 0 if the failure rolled everything back.
    size_t kept = !began || batch->Holds() ? stored : 0;
    try {
      // batch is null when opening the connection or making the batch threw.
      if (batch) batch->Commit();
    } catch (const std::exception& e) {
      // The cause SaveChatMsg already put in `why` is kept ahead of the commit's.
      if (why.empty()) why = StoreFailureReason(e);
      kept = 0;
    }
    return kept;
  };
  try {
    AdoConnSecond->Open();
    batch = std::make_unique<TDbBatch>(*AdoConnSecond);
    began = batch->Began();
    TChatRecord r;
    r.ChatDate = date;
    for (const TChatLines& c : conversations) {
      r.FriendNumber = c.FriendNumber;
      for (const std::string& line : c.Lines) {
        r.ChatMsg = line;
        // What fails once (a full disk, a folder that cannot be written) fails for every line.
        if (!SaveChatMsg(r, &why)) return settle();
        ++stored;
      }
    }
    committing = true;
    batch->Commit();
    return stored;
  } catch (const std::exception& e) {
    WriteErrorLog(std::string(e.what()) + "TData.SaveChatLines出错");
    // Replaces any earlier cause with this exception's.
    why = StoreFailureReason(e);
    return settle();
  }
}

void TData::ReadLoginNames(std::string& names) {
  TDbQuery& q = Prepare(ADOSecond, {"select * from SelfInfo order by Id"});
  q.Open();
  names.clear();
  // Each name ends with a comma, so two users give "a,b," and an empty table gives "".
  for (; !q.Eof(); q.Next()) names += Text(q, "Username") + ",";
}

void TData::EditUserInfo(TSelfInfo& info, bool load) {
  if (load) {
    // Loads the newest row, the one with the highest id.
    TDbQuery& q = Prepare(ADOSecond, {"select * from SelfInfo order by id desc limit 1"});
    q.Open();
    info.Username = Text(q, "Username");
    info.UserPass = Text(q, "UserPass");
    info.IsSave = Text(q, "IsSave");
    info.HistoryLoginName = Text(q, "HistoryLoginName");
    info.JsScript = Text(q, "JsScript");
    return;
  }
  TDbQuery& q = Prepare(ADOSecond, {"select * from SelfInfo where username=:Username order by Id"});
  q.SetParam("Username", info.Username);
  q.Open();
  // The result is not passed on; a failure only reaches the log. JsScript is read on load but not
  // written here.
  StoreRow(q, "TData.EditUserInfo出错", [&](bool isNew) {
    if (isNew) Set(q, "Username", info.Username);
    Set(q, "UserPass", info.UserPass);
    Set(q, "IsSave", info.IsSave);
    Set(q, "HistoryLoginName", info.HistoryLoginName);
  });
}

int TData::SaveNetBackUrl(int mode, int urlType) {
  // A mode or type out of range returns 0 without touching the database.
  if (mode < 0 || mode > 2 || urlType < 0 || urlType > 2) return 0;
  const TNetBackUrl& u = CurrentNetBackUrl;
  static const char* const kChangeFailures[] = {"信息:更改后台网址记录出现异常", "信息:更改常用网址记录出现异常",
                                                "信息:更改Ftp记录出现异常"};
  // The change message depends on the type: urlType 2 picks the FTP message.
  const char* failure = mode == 0   ? "信息:添加记录出现异常"
                        : mode == 1 ? kChangeFailures[urlType]
                                    : "信息:删除记录出现异常";
  TDbQuery* q = ADOSecond;
  try {
    if (mode == 0) {
      Prepare(q, {"select * from NetBackRecord where EnterpriseId=:EnterpriseId", " and NetSiteName=:NetSiteName",
                  " and NetSiteAddress=:NetSiteAddress", " and NetUrlType=:NetUrlType"});
      q->SetParam("EnterpriseId", u.EnterpriseId);
      q->SetParam("NetSiteName", u.NetSiteName);
      q->SetParam("NetSiteAddress", u.NetSiteAddress);
      q->SetParam("NetUrlType", (int64_t)urlType);
      q->Open();
      // An identical address of the same type already exists, so nothing is added.
      if (!q->IsEmpty()) return 1;
      q->Append();
      Set(*q, "NetSiteName", u.NetSiteName);
      Set(*q, "NetSiteAddress", u.NetSiteAddress);
      Set(*q, "UserName", u.UserName);
      Set(*q, "UserPass", u.UserPass);
      Set(*q, "PostDate", DateText(dt::Now()));
      Set(*q, "EnterpriseId", u.EnterpriseId);
      q->FieldByName("NetUrlType").SetAsInteger(urlType);
      Set(*q, "Port", u.Port);
      q->Post();
    } else if (mode == 1) {
      Prepare(q, {"select id,EnterpriseId,Port,NetSiteName,NetSiteAddress,UserName,UserPass,PostDate,NetUrlType from "
                  "NetBackRecord where EnterpriseId=:EnterpriseId",
                  "and Id=:Id", " and NetUrlType=:NetUrlType"});
      q->SetParam("EnterpriseId", u.EnterpriseId);
      q->SetParam("Id", (int64_t)u.Id);
      q->SetParam("NetUrlType", (int64_t)urlType);
      q->Open();
      // A row deleted meanwhile is a failure, not a new row without its enterprise.
      q->Edit();
      Set(*q, "NetSiteName", u.NetSiteName);
      Set(*q, "NetSiteAddress", u.NetSiteAddress);
      // Common addresses (type 1) keep their stored user name and password; only FTP (type 2)
      // updates its port.
      if (urlType != 1) {
        Set(*q, "UserName", u.UserName);
        Set(*q, "UserPass", u.UserPass);
      }
      Set(*q, "PostDate", DateText(dt::Now()));
      if (urlType == 2) Set(*q, "Port", u.Port);
      q->Post();
    } else {
      // Deletes by enterprise and Id, whatever the address type.
      Prepare(q, {"delete from NetBackRecord where EnterpriseId=:EnterpriseId", "and Id=:Id"});
      q->SetParam("EnterpriseId", u.EnterpriseId);
      q->SetParam("Id", (int64_t)u.Id);
      q->ExecSQL();
    }
  } catch (const std::exception& e) {
    // Drops any append or edit left pending by the failure.
    q->Cancel();
    WriteErrorLog(std::string(e.what()) + "函数名:function TData.SaveNetBackUrl" + failure);
    return 2;
  }
  return 0;
}

void TData::ReadNetBackUrls(const std::string& enterpriseId, const std::string& urlType,
                            std::vector<TNetBackUrl>& urls) {
  TDbQuery& q = Prepare(ADOSecond, {"select * from NetBackRecord where EnterpriseId=:EnterpriseId",
                                    "and NetUrlType=:NetUrlType order by id"});
  q.SetParam("EnterpriseId", enterpriseId);
  q.SetParam("NetUrlType", urlType);
  q.Open();
  urls.clear();
  for (; !q.Eof(); q.Next()) {
    TNetBackUrl u;
    // Filled from the parameter rather than read from the row.
    u.EnterpriseId = enterpriseId;
    u.NetSiteAddress = Text(q, "NetSiteAddress");
    u.NetSiteName = Text(q, "NetSiteName");
    u.UserName = Text(q, "UserName");
    // Decoded from base64 on every read, so a password saved through SaveNetBackUrl, which writes
    // UserPass unchanged, must already be encoded to come back intact.
    u.UserPass = base64::Decode(Text(q, "UserPass"));
    u.PostDate = Text(q, "PostDate");
    u.NetUrlType = Text(q, "NetUrlType");
    u.Id = q.FieldByName("Id").AsInteger();
    u.Port = Text(q, "Port");
    urls.push_back(u);
  }
}
