// bench_skin_hostile: the peak memory of loading hostile skins, as SkinFile brings them: each
// input of the skin fuzz corpora (fuzz/corpus) is made into a packed skin, loaded into a skin
// model, then written to a file and set as a skin data's SkinFile, the way a user's file
// comes in. Printed: the process's peak working set above the peak after the built-in skin
// was loaded once, which bounds what any one input took. Target: under 64 MB for inputs of
// at most 1 MB; the bench ends with status 1 when it is missed.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/Seams.h"
#include "platform/rtl/SysUtils.h"
#include "skin/SkinData.h"
#include "skin/SkinObjects.h"
#include "tools/skinpack/SkinPacker.h"

namespace {

struct QuietDialogs : seams::IDialogs {
  int refused = 0;
  int Show(void*, const std::string&, const std::string&, unsigned) override { return ++refused, IDOK; }
};

double PeakMB() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return -1;
  return (double)pmc.PeakWorkingSetSize / (1 << 20);
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA fd{};
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(dir + "\\" + fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return files;
}

std::string PackSkin(const std::string& ini, const std::vector<skinpack::Member>& more = {}) {
  std::vector<skinpack::Member> all{{"skin.ini", ini}};
  all.insert(all.end(), more.begin(), more.end());
  return skinpack::Encode(skinpack::BuildArchive(all));
}

}  // namespace

int main() {
  QuietDialogs dialogs;
  seams::ScopedSeam<seams::IDialogs> seam(&dialogs);
  {
    TSkinModel warm;
    LoadSkinModel(warm, sys::ReadFileBytes(std::string(KARV_SKINS_DIR) + "/builtin.skin"));
  }
  const double baseline = PeakMB();
  const std::string corpus = KARV_FUZZ_CORPUS;
  // How each corpus's inputs become a packed skin.
  const std::string fourKeys = "[Personality]\r\nLeft=x.bmp\r\nRight=x.bmp\r\nTop=x.bmp\r\nBottom=x.bmp\r\n";
  struct Kind {
    const char* dir;
    std::string (*make)(const std::string& input, const std::string& keys);
  } kinds[] = {
      {"skin_lzh", [](const std::string& in, const std::string&) { return in; }},
      {"skin_archive", [](const std::string& in, const std::string&) { return skinpack::Encode(in); }},
      {"quick_ini", [](const std::string& in, const std::string&) { return PackSkin(in); }},
      {"bmp", [](const std::string& in, const std::string& keys) { return PackSkin(keys, {{"x.bmp", in}}); }},
  };
  char tempDir[MAX_PATH]{};
  GetTempPathA(MAX_PATH, tempDir);
  const std::string skinFile = std::string(tempDir) + "karv-hostile-bench.skin";
  // Reading is the same for every form type; a dialog's data applies nothing to the desktop.
  TSkinData data(nullptr);
  data.SetSkinFormtype(TSkinFormType::sfDialog);
  double worst = 0;
  size_t largest = 0, largestInput = 0;
  int inputs = 0, loaded = 0, loadedFromFile = 0;
  for (const Kind& k : kinds) {
    for (const std::string& file : FilesIn(corpus + "\\" + k.dir)) {
      const std::string input = sys::ReadFileBytes(file);
      const std::string packed = k.make(input, fourKeys);
      largest = std::max(largest, packed.size());
      largestInput = std::max(largestInput, input.size());
      TSkinModel model;
      loaded += LoadSkinModel(model, packed);
      sys::WriteFileBytes(skinFile, packed);
      data.SetSkinFile(skinFile);
      loadedFromFile += !data.NoSkin();
      ++inputs;
      const double above = PeakMB() - baseline;
      std::printf("%-48s %8zu bytes packed, peak so far %6.1f MB above the baseline\n",
                  sys::ExtractFileName(file).insert(0, std::string(k.dir) + "/").c_str(), packed.size(), above);
      worst = std::max(worst, above);
    }
  }
  DeleteFileA(skinFile.c_str());
  std::printf("%d inputs (largest %zu bytes, %zu packed), %d loaded as a model, %d as a skin file, %d refusals shown\n",
              inputs, largestInput, largest, loaded, loadedFromFile, dialogs.refused);
  std::printf("peak working set above the baseline: %.1f MB (baseline %.1f MB)\n", worst, baseline);
  const bool met = worst < 64;
  std::printf("target under 64 MB for inputs of at most 1 MB: %s\n", met ? "met" : "NOT met");
  return met ? 0 : 1;
}
