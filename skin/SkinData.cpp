// The skin data component: settings, the "SkinPack" filer, loading and the manager actions.
#include "skin/SkinData.h"

#include <new>
#include <type_traits>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TimingMarks.h"
#include "skin/SkinLzh.h"
#include "skin/SkinManagerLink.h"
#include "skin/SkinPaint.h"
#include "skin/SkinReader.h"

namespace {
// Action codes and the delay in milliseconds handed to the skin manager's Schedule.
constexpr int kActionSkinAll = 1, kActionRemove = 2, kActionRefresh = 3, kActionDelayMs = 250;

// Reads a little-endian count from the first four bytes, so 10 00 00 00 gives 16. The caller must
// check that there are at least four bytes.
uint32_t ReadU32(std::string_view s) {
  const unsigned char* p = (const unsigned char*)s.data();
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

bool OwnerIsForm(const TComponent* owner) {
  return owner && (owner->InheritsFrom("TCustomForm") || owner->InheritsFrom("TForm"));
}
}  // namespace

TSkinData::TSkinData(TComponent* owner) : TComponent(owner) {
  // Lines of the form "class=kind" that SkinByKind looks up, ignoring case.
  classMap_.Add("TComboboxex=Combobox");
  classMap_.Add("TDBLookupCombobox=combobox");
  classMap_.Add("TControlBar=panel");
  menuGlyphs_.LoadFromResourceName(GetModuleHandleA(nullptr), "PELMORMENU");
}

TSkinData::~TSkinData() {
  if (ISkinManagerLink* m = SkinManagerLink(); m && registered_) m->UnregisterData(this);
}

void TSkinData::SetSkinFile(const std::string& fileName) {
  // The flag is set before any check, so a missing, oversized or unreadable file leaves the
  // component without a skin.
  noSkin_ = true;
  skinFile_ = fileName;
  if (fileName.empty() || !sys::FileExists(fileName)) return;
  // A file larger than any skin the coder can unpack is not read into memory at all.
  WIN32_FILE_ATTRIBUTE_DATA info{};
  // A nonzero high size word means the file is over 4 GiB, so it is rejected before anything is
  // read.
  if (GetFileAttributesExA(fileName.c_str(), GetFileExInfoStandard, &info) &&
      (info.nFileSizeHigh != 0 || info.nFileSizeLow > lzh::kMaxPacked)) {
    ShowOldSkinFormat();
    return;
  }
  std::string bytes;
  try {
    bytes = sys::ReadFileBytes(fileName);
  } catch (const std::exception&) {  // unreadable, or too large to hold
    ShowOldSkinFormat();
    return;
  }
  if (!LoadSkin(bytes)) return;
  if (formType_ == TSkinFormType::sfMainform) ApplySkin();
}

bool TSkinData::ReadSkinPack(std::string_view property) {
  if (property.size() < 4) return false;
  const uint32_t count = ReadU32(property);
  if (count == 0) return true;
  // The count must fit in what follows the prefix. For a 10-byte property, a count of 6 loads
  // bytes 4 to 9 and a count of 8 returns false.
  if (count > property.size() - 4) return false;
  return LoadSkin(property.substr(4, count));
}

std::string TSkinData::WriteSkinPack() const {
  std::string s;
  const uint32_t n = (uint32_t)skinStream_.size();
  // Writes the count low byte first, the same layout ReadU32 reads.
  for (int i = 0; i < 4; ++i) s.push_back((char)(n >> (8 * i)));
  return s + skinStream_;
}

bool TSkinData::LoadSkin(std::string_view packed) {
  noSkin_ = true;
  timing::Span span("skin read");
  // Skinned windows point into the model (their caption buttons): the skin is read into a
  // fresh one, swapped in, and the windows rebuild from it while the old one still lives.
  // The stream changes with the model only, so what is written back is what is shown.
  std::unique_ptr<TSkinModel> fresh;
  std::string stream;
  try {
    fresh = std::make_unique<TSkinModel>();
    // Returning here leaves model_ and skinStream_ as they were, but noSkin_ is already true.
    if (!LoadSkinModel(*fresh, packed)) return false;
    stream.assign(packed);
  } catch (const std::bad_alloc&) {
    ShowOldSkinFormat();
    return false;
  }
  // The new stream and model are committed only after both were built without throwing.
  skinStream_.swap(stream);
  // The old model now sits in *fresh and is destroyed at the end of the function, after
  // SkinReplaced has let the windows rebuild.
  std::swap(model_, *fresh);
  // reset deletes the previous brush and keeps one matching the new ButtonFace colour.
  brush_.reset(CreateSolidBrush(ColorToRGB(model_.ButtonFace)));
  noSkin_ = false;
  if (ISkinManagerLink* m = SkinManagerLink(); m && registered_) m->SkinReplaced(this);
  return true;
}

void TSkinData::Loaded() {
  // loading_ is cleared first so that later SetActive calls reach the manager.
  loading_ = false;
  ISkinManagerLink* m = EnsureSkinManager();
  // registered_ makes a repeated Loaded register only once, and the destructor unregisters only
  // when it is set.
  if (m && !registered_) {
    m->RegisterData(this);
    registered_ = true;
  }
  if (formType_ == TSkinFormType::sfMainform) {
    if (m) m->InstallHook();
    if (active_) {
      // An Active setting read without a loaded skin is turned back off.
      if (noSkin_) {
        active_ = false;
      } else if (m) {
        m->SetRequestingData(this);
        m->Schedule(kActionSkinAll, kActionDelayMs);
      }
    }
    // When the main menu is skinned the menu item bit is cleared, and otherwise the system menu
    // bit is cleared.
    if (Has(skMainMenu)) skinControls_ &= ~SkinSet(skMenuItem);
    else skinControls_ &= ~SkinSet(skSystemMenu);
  } else if (m) {
    // Data of any form type other than the main form activates the manager, counts one more first
    // activation and skins its owner form at once.
    m->SetActive(true);
    m->SetFirstActivationCount(m->FirstActivationCount() + 1);
    if (OwnerIsForm(Owner())) m->SkinForm(Owner());
  }
}

void TSkinData::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  // While loading, only the flag is stored, and Loaded acts on it later.
  if (loading_) return;
  ISkinManagerLink* m = SkinManagerLink();
  if (!m) return;
  switch (formType_) {
    case TSkinFormType::sfMainform:
      if (!value) {
        m->SetRequestingData(this);
        m->Schedule(kActionRemove, kActionDelayMs);
      } else if (!noSkin_) {
        m->SetRequestingData(this);
        m->Schedule(kActionSkinAll, kActionDelayMs);
        // Raising the count to 1 makes a later ApplySkin also schedule a refresh.
        if (m->FirstActivationCount() == 0) m->SetFirstActivationCount(1);
      }
      break;
    case TSkinFormType::sfOnlyThisForm:
      m->SetRequestingData(this);
      if (!value) m->Schedule(kActionRemove, kActionDelayMs);
      else if (!noSkin_) m->Schedule(kActionSkinAll, kActionDelayMs);
      break;
    case TSkinFormType::sfDialog:
      break;
  }
}

void TSkinData::ApplySkin() {
  if (loading_) return;
  // Loaded is run when no manager link exists yet, so the data is registered before the refresh.
  if (!SkinManagerLink()) Loaded();
  ISkinManagerLink* m = SkinManagerLink();
  if (!m) return;
  m->SetRequestingData(this);
  m->RefreshData();
  if (m->FirstActivationCount() == 1) m->Schedule(kActionRefresh, kActionDelayMs);
}

void TSkinData::FormSkinQuery(const std::string& windowClass, bool& doSkin) {
  doSkin = true;
  // A handler decides alone, and the built-in exclusions below are skipped.
  if (OnFormSkin) {
    OnFormSkin(this, windowClass, doSkin);
    return;
  }
  // Month calendars are never skinned. Classes starting with "Trp" are skipped only while
  // skReportForms is set.
  if (windowClass == "SysMonthCal32") doSkin = false;
  else if (Has(skReportForms) && windowClass.rfind("Trp", 0) == 0) doSkin = false;
}

void TSkinData::FireSkinChanged() {
  if (OnSkinChanged) OnSkinChanged(this);
}

void SkinAnsiToWide(const std::string& text, std::wstring& wide) {
  wide.clear();
  // The first call measures and the second converts. Empty input or a failed conversion leaves the
  // output empty.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0);
  if (n <= 0) return;
  wide.resize((size_t)n);
  MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), wide.data(), n);
}

void SkinWideToAnsi(const std::wstring& wide, std::string& text) {
  text.clear();
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return;
  text.resize((size_t)n);
  WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), text.data(), n, nullptr, nullptr);
}

void SkinCopyWide(const std::wstring& wide, int count, std::wstring& out) {
  // A negative count copies everything, and substr clamps counts past the end.
  out = count < 0 ? wide : wide.substr(0, (size_t)count);
}

int SkinDrawText(HDC dc, const std::wstring& text, RECT& r, UINT format) {
  if (SkinNTFamily()) return DrawTextW(dc, text.c_str(), (int)text.size(), &r, format);
  std::string ansi;
  SkinWideToAnsi(text, ansi);
  return DrawTextA(dc, ansi.c_str(), (int)ansi.size(), &r, format);
}
