// corpora_run [CORPORA] [PNG-FOLDER]: plays every metafile and decodes every
// bitmap of a folder of real-world test files (the shared corpora: emf/ and
// bmp/ with its ref/ pictures and descriptions.json) and prints what happened:
// files played, refused (grouped by message), blank plays of files that have
// drawing records, crashes and hangs, bitmaps that differ from every reference
// picture, time and peak memory. Each file is read in a child process, so a
// crash or hang is counted instead of ending the run. With PNG-FOLDER every
// played metafile is saved there for a look.
//
// Not a test: `cmake --build BUILD --target corpora` runs it on
// ../shared/corpora when that folder is present.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/emf/enhmetafile.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/bmp.h"
#include "platform/imaging/png.h"

namespace {

namespace fs = std::filesystem;
using namespace vx::plat;

// Both sides of a played picture are clamped to 16..kMaxSide pixels, so a huge or degenerate frame
// still gets a raster of bounded size.
constexpr int kMaxSide = 1200;       // played pictures are at most this many pixels a side
// Armed with alarm() in each child; when it fires, the child dies by SIGALRM and Isolated reports
// "hang".
constexpr unsigned kTimeLimit = 60;  // seconds one file may take

// A file that cannot be opened gives an empty vector, which the parsers then see as empty input.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The extension match is exact and case-sensitive. Sorting keeps the report order the same from
// run to run; a missing folder yields no files.
std::vector<fs::path> FilesEndingIn(const fs::path& folder, const char* extension) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == extension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// One metafile: "played", "blank", "play-failed" or "refused\t<message>".
std::string PlayOne(const fs::path& path, const fs::path& pngFolder, const std::string& name) {
  const std::vector<std::uint8_t> data = ReadAll(path);
  HENHMETAFILE mf = nullptr;
  // Only Exception is caught. Any other exception ends the child through std::terminate, so
  // Isolated reports it as "crash".
  try {
    mf = emf::CreateEnhMetaFileFromBytes(data);
  } catch (const Exception& e) {
    return "refused\t" + e.Message();
  }
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(mf, sizeof h, &h);
  // Counts records other than header, EOF and comment; a file with none of these is never reported
  // "blank".
  int drawing = 0;
  emf::EnumEnhMetaFile(
      nullptr, mf,
      [&](HDC, HANDLETABLE*, const ENHMETARECORD* r, int) {
        if (r->iType != EMR_HEADER && r->iType != EMR_EOF && r->iType != EMR_GDICOMMENT) ++drawing;
        return 1;
      },
      nullptr);
  // Widening to long before subtracting keeps large or negative frame coordinates from overflowing
  // int.
  const long width01mm = long{h.rclFrame.Right} - h.rclFrame.Left, height01mm = long{h.rclFrame.Bottom} - h.rclFrame.Top;
  // At 96 pixels per 2540 frame units: a width of 21000 gives 2016000 / 2540 = 793 pixels. A
  // negative or tiny width gives 16, and a huge one gives 1200.
  const int w = static_cast<int>(std::clamp<long>(width01mm * 96 / 2540, 16, kMaxSide));
  const int ht = static_cast<int>(std::clamp<long>(height01mm * 96 / 2540, 16, kMaxSide));
  HDC dc = CreateRasterDC(w, ht);
  const RECT dest{0, 0, w, ht};
  const BOOL ok = PlayEnhMetaFile(dc, mf, &dest);
  int pw = 0, ph = 0, stride = 0;
  // The stride can exceed the width, so rows are addressed as y * stride + x, computed in long.
  const std::uint32_t* px = RasterPixels(dc, &pw, &ph, &stride);
  long ink = 0;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) ink += (px[static_cast<long>(y) * stride + x] & 0xFFFFFF) != 0xFFFFFF;
  if (!pngFolder.empty()) {
    imaging::Image image(pw, ph);
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) image.SetPixel(x, y, 0xFF000000u | px[static_cast<long>(y) * stride + x]);
    imaging::WritePngFile((pngFolder / (name + ".png")).string(), image, imaging::TPngChannels::pcRgb);
  }
  DeleteDC(dc);
  DeleteEnhMetaFile(mf);
  // The PNG has already been written, so a failed play can still be inspected.
  if (!ok) return "play-failed";
  // A picture that drew nothing counts as "blank" only when the file has drawing records.
  return ink == 0 && drawing > 0 ? "blank" : "played";
}

// The references descriptions.json names for a bitmap ("g/pal1.bmp").
std::vector<std::string> ReferencesOf(const std::string& descriptions, const std::string& name) {
  std::vector<std::string> refs;
  // Plain text search, not JSON parsing: the first quoted occurrence of the name is taken as its
  // key.
  const std::size_t key = descriptions.find("\"" + name + "\"");
  if (key == std::string::npos) return refs;
  // The references are the quoted strings between the first '[' and ']' after the key. For
  // example, "g/pal1.bmp": ["a.png", "b.png"] gives a.png and b.png.
  const std::size_t open = descriptions.find('[', key), close = descriptions.find(']', key);
  for (std::size_t q = descriptions.find('"', open); q != std::string::npos && q < close;) {
    const std::size_t end = descriptions.find('"', q + 1);
    refs.push_back(descriptions.substr(q + 1, end - q - 1));
    q = descriptions.find('"', end + 1);
  }
  return refs;
}

// Pixels that differ from a reference; transparent pixels match whatever colour they carry.
long DifferingPixels(const imaging::Image& a, const imaging::Image& b) {
  // -1 marks references of another size, which DecodeOne leaves out of the best count.
  if (a.Width != b.Width || a.Height != b.Height) return -1;
  long n = 0;
  for (std::size_t i = 0; i < a.Pixels.size(); ++i) {
    // Alpha is honoured only for straight-alpha images; any other image counts as fully opaque.
    const int alphaA = a.Alpha == imaging::TAlphaMode::amStraight ? imaging::PixelAlpha(a.Pixels[i]) : 255;
    const int alphaB = b.Alpha == imaging::TAlphaMode::amStraight ? imaging::PixelAlpha(b.Pixels[i]) : 255;
    if (alphaA == 0 && alphaB == 0) continue;
    // A pixel differs when the alphas differ or the RGB differs. For example, alpha 0 against 255
    // counts even if the colours agree.
    n += alphaA != alphaB || (a.Pixels[i] & 0xFFFFFF) != (b.Pixels[i] & 0xFFFFFF);
  }
  return n;
}

// One bitmap: "matches", "differs\t<pixels>", "decoded" (no reference) or "refused\t<message>".
std::string DecodeOne(const fs::path& path, const fs::path& bmpRoot, const std::string& descriptions) {
  imaging::Image image;
  try {
    image = imaging::ReadBmp(ReadAll(path));
  } catch (const Exception& e) {
    return "refused\t" + e.Message();
  }
  const std::vector<std::string> refs = ReferencesOf(descriptions, fs::relative(path, bmpRoot).string());
  long best = -1;
  for (const std::string& ref : refs) {
    try {
      // An unreadable reference is skipped, and the smallest difference among same-size references
      // wins.
      const long d = DifferingPixels(image, imaging::ReadPngFile((bmpRoot / "ref" / ref).string()));
      if (d >= 0 && (best < 0 || d < best)) best = d;
    } catch (const Exception&) {
    }
  }
  if (refs.empty()) return "decoded";
  // References exist, but none was readable at the same size.
  if (best < 0) return "differs\tanother size";
  return best == 0 ? "matches" : "differs\t" + std::to_string(best) + " pixels";
}

// Runs `work` in a child process; "crash" or "hang" when it does not come back.
template <class Work>
std::string Isolated(Work work) {
  int fds[2];
  // Without a pipe nothing can run, so the file is reported as "crash".
  if (pipe(fds) != 0) return "crash";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    alarm(kTimeLimit);
    const std::string result = work();
    const ssize_t written = write(fds[1], result.data(), result.size());
    // _exit leaves the child without running the parent's atexit handlers or flushing its
    // inherited stdio buffers a second time.
    _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  // The parent must close its write end, or read would never see end-of-file.
  close(fds[1]);
  std::string result;
  char buffer[512];
  // The parent reads everything before waitpid, so a result larger than the pipe buffer cannot
  // block the child.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A normal exit returns whatever arrived, even when the child's write came up short.
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? "hang" : "crash";
  return result;
}

// Each group prints its count and name, then its files on an indented line; map order sorts groups
// by name.
void PrintGroups(const std::map<std::string, std::vector<std::string>>& groups) {
  for (const auto& [what, files] : groups) {
    std::printf("  %zu x %s\n     ", files.size(), what.c_str());
    for (const std::string& f : files) std::printf(" %s", f.c_str());
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? argv[1] : "../shared/corpora";
  const fs::path pngFolder = argc > 2 ? argv[2] : "";
  if (!fs::is_directory(root)) {
    std::printf("no corpora at %s: nothing to run\n", root.string().c_str());
    return 0;
  }
  // The folder is made before any child writes into it.
  if (!pngFolder.empty()) fs::create_directories(pngFolder);
  const auto start = std::chrono::steady_clock::now();

  std::map<std::string, std::vector<std::string>> outcomes, refusals;
  const std::vector<fs::path> metafiles = FilesEndingIn(root / "emf", ".emf");
  for (const fs::path& path : metafiles) {
    std::string name = fs::relative(path, root / "emf").string();
    std::string flat = name;
    // Puts all PNGs in one folder: "a/b.emf" is saved as "a_b.emf.png".
    std::replace(flat.begin(), flat.end(), '/', '_');
    const std::string result = Isolated([&] { return PlayOne(path, pngFolder, flat); });
    const std::size_t tab = result.find('\t');
    // "refused\t<message>" is grouped by message; untabbed results have no detail to group.
    if (tab != std::string::npos) refusals[result.substr(tab + 1)].push_back(name);
    // substr(0, npos) keeps an untabbed result whole, so it becomes its own key.
    outcomes[result.substr(0, tab)].push_back(name);
  }
  std::printf("metafiles: %zu\n", metafiles.size());
  for (const char* what : {"played", "blank", "play-failed", "refused", "crash", "hang"})
    std::printf("  %-12s %zu\n", what, outcomes[what].size());
  std::printf("blank plays of files with drawing records, failed plays, crashes and hangs:\n");
  // Groups print alphabetically: blank, crash, hang, play-failed.
  PrintGroups({{"blank", outcomes["blank"]}, {"play-failed", outcomes["play-failed"]}, {"crash", outcomes["crash"]},
               {"hang", outcomes["hang"]}});
  std::printf("refused, by message:\n");
  PrintGroups(refusals);

  std::map<std::string, std::vector<std::string>> decodes, bmpRefusals;
  // Without descriptions.json every readable bitmap reports "decoded".
  const std::vector<std::uint8_t> json = ReadAll(root / "bmp" / "descriptions.json");
  const std::string descriptions(json.begin(), json.end());
  const std::vector<fs::path> bitmaps = FilesEndingIn(root / "bmp", ".bmp");
  for (const fs::path& path : bitmaps) {
    const std::string name = fs::relative(path, root / "bmp").string();
    const std::string result = Isolated([&] { return DecodeOne(path, root / "bmp", descriptions); });
    const std::size_t tab = result.find('\t');
    // rfind(x, 0) == 0 tests whether the result starts with x.
    if (result.rfind("refused", 0) == 0) bmpRefusals[result.substr(tab + 1)].push_back(name);
    // The detail goes only into this list; the count below uses the bare "differs" key.
    if (result.rfind("differs", 0) == 0) decodes["differs from every reference"].push_back(name + " (" + result.substr(tab + 1) + ")");
    decodes[result.substr(0, tab)].push_back(name);
  }
  std::printf("bitmaps: %zu\n", bitmaps.size());
  for (const char* what : {"matches", "differs", "decoded", "refused", "crash", "hang"})
    std::printf("  %-12s %zu\n", what, decodes[what].size());
  PrintGroups({{"differs from every reference", decodes["differs from every reference"]}});
  std::printf("refused, by message:\n");
  PrintGroups(bmpRefusals);

  rusage usage{};
  // Covers only children already waited for; ru_maxrss is the largest single child, in kilobytes
  // on Linux.
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("time %.1f s, peak memory of one file %ld MiB\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage.ru_maxrss / 1024);
  return 0;
}
