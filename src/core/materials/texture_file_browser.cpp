// The Load Texture dialog's browsing and preview logic.
#include "core/materials/texture_file_browser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/base/file_names.h"
#include "core/materials/captions.h"
#include "core/textures/texture_file.h"

namespace cme {
namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, and char may be signed, so each
  // byte passes through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Classic wildcard match: * any run, ? any one character.
bool wildcard(const char* p, const char* s) {
  // Remembers the latest star and the place in the name where its run ends, so a mismatch can be
  // retried without recursion. For "*.bmp" against "a.b.bmp", the first try at ".b" fails on the
  // second dot, and the star then grows until the last ".bmp" fits.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '?' || (*p && *p == *s)) {
      ++p;
      ++s;
    } else if (*p == '*') {
      // The star starts out matching nothing; each later mismatch lets it take one more character.
      star = p++;
      resume = s;
    } else if (star) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // The name is used up, so the pattern matches only if nothing but stars was left of it.
  return *p == 0;
}

// Empty parts in the middle are kept, but a separator at the very end adds none: "a||b" gives
// three parts and "a|" gives one.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The error_code form makes a missing or unreadable path count as no folder instead of throwing.
bool isFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

#ifndef _WIN32
// /proc/mounts writes blanks and a few other characters as \ooo.
std::string unescapeMount(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The length test makes sure three characters follow the backslash. "my\040disk" becomes "my
    // disk", as octal 40 is 32, the blank; i then skips the three digits.
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

#endif

std::vector<TextureFileBrowser::Drive> listDrives() {
  std::vector<TextureFileBrowser::Drive> drives;
  // Paths that are no folder are dropped, and of two entries with the same path the first one
  // keeps its label.
  const auto add = [&](const fs::path& path, std::string label) {
    if (!isFolder(path)) return;
    for (const auto& d : drives)
      if (d.path == path) return;
    drives.push_back({std::move(label), path});
  };
#ifdef _WIN32
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    add(root, std::string(1, letter) + ":");
  }
#else
  add("/", "/");
  std::ifstream mounts("/proc/mounts");
  std::string line;
  std::vector<fs::path> points;
  while (std::getline(mounts, line)) {
    std::istringstream in(line);
    std::string device, point;
    // Disks and partitions only: a "drive" is storage the user put files on.
    if (!(in >> device >> point) || device.rfind("/dev/", 0) != 0) continue;
    const std::string decoded = unescapeMount(point);
    if (decoded.rfind("/proc", 0) == 0 || decoded.rfind("/sys", 0) == 0 ||
        decoded.rfind("/dev", 0) == 0)
      continue;
    points.push_back(decoded);
  }
  // Gives the drives a fixed order by path. A mount at "/" is among them too, but add drops it
  // because "/" is already listed.
  std::sort(points.begin(), points.end());
  for (const auto& p : points) add(p, p.string());
  if (const char* home = std::getenv("HOME"); home && *home)
    add(home, Caption({"Home (", home, ")"}));
#endif
  return drives;
}

}  // namespace

TextureFileBrowser::TextureFileBrowser(fs::path folder) {
  std::error_code ec;
  if (folder.empty()) folder = fs::current_path(ec);
  // folder_ is kept absolute and normalised because currentDrive compares it by prefix and
  // readFolder finds the open folder by equality.
  folder_ = fs::absolute(folder, ec).lexically_normal();
  drives_ = listDrives();
  readFolder();
}

// Clears what the last showing left but keeps the folder and the mask. The drives are listed again
// as they may have changed, and a folder that has since gone is replaced by the current directory.
void TextureFileBrowser::BeginOpening() {
  preview_.reset();
  previewImage_ = Image();
  selected_ = -1;
  selectedPath_.clear();
  caption_ = "Load Texture";
  editText_ = mask_;
  drives_ = listDrives();
  if (!isFolder(folder_)) {
    std::error_code ec;
    folder_ = fs::current_path(ec);
  }
  readFolder();
}

// Picks the drive with the longest root that contains the folder: with "/" and "/home" listed,
// "/home/tex" belongs to "/home". Gives -1 when no root fits.
int TextureFileBrowser::currentDrive() const {
  int best = -1;
  std::size_t bestLength = 0;
#ifdef _WIN32
  const std::string here = lower(folder_.generic_string());
#else
  const std::string here = folder_.generic_string();
#endif
  for (std::size_t i = 0; i < drives_.size(); ++i) {
#ifdef _WIN32
    std::string root = lower(drives_[i].path.generic_string());
#else
    std::string root = drives_[i].path.generic_string();
#endif
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    // After the root the path must end or go on with a slash; otherwise "/home" would also claim
    // "/homework".
    const bool inside = root == "/" || here == root ||
                        (here.rfind(root, 0) == 0 && here.size() > root.size() &&
                         (root.back() == '/' || here[root.size()] == '/'));
    if (inside && root.size() >= bestLength) {
      best = static_cast<int>(i);
      bestLength = root.size();
    }
  }
  return best;
}

std::vector<TextureFileBrowser::FilterEntry> TextureFileBrowser::filterEntries() {
  std::vector<FilterEntry> entries;
  const auto parts = split(kFilter, '|');
  // Labels and masks alternate, so the loop steps by two; a label left over without a mask is
  // ignored.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

bool TextureFileBrowser::ChangeFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::path target = fs::absolute(folder, ec).lexically_normal();
  if (ec || !isFolder(target)) return false;
  // Opening the folder once shows whether it can be read. A refusal comes before any member
  // changes, so the old listing stays in place.
  fs::directory_iterator probe(target, ec);
  if (ec) return false;
  folder_ = target;
  selected_ = -1;
  selectedPath_.clear();
  readFolder();
  return true;
}

bool TextureFileBrowser::ChooseDrive(int index) {
  if (index < 0 || index >= static_cast<int>(drives_.size())) return false;
  return ChangeFolder(drives_[static_cast<std::size_t>(index)].path);
}

bool TextureFileBrowser::ChooseFolder(int index) {
  if (index < 0 || index >= static_cast<int>(folders_.size())) return false;
  // The argument refers into folders_, which readFolder clears. This works because ChangeFolder
  // makes its own `target` first and does not touch the argument afterwards.
  return ChangeFolder(folders_[static_cast<std::size_t>(index)].path);
}

void TextureFileBrowser::ChooseFilter(int index) {
  const auto entries = filterEntries();
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  SetMask(entries[static_cast<std::size_t>(index)].mask);
}

void TextureFileBrowser::SetMask(const std::string& mask) {
  mask_ = mask;
  editText_ = mask;
  selected_ = -1;
  selectedPath_.clear();
  readFolder();
}

// True only when the text names the file already previewed, so entering a new name first shows it
// and entering it again accepts it. Text with wildcards becomes the mask, and a folder name opens
// that folder.
bool TextureFileBrowser::EditAccepted(const std::string& rawText) {
  const std::string text = trim(rawText);
  if (text.empty()) return false;
  if (text.find_first_of("*?") != std::string::npos) {
    SetMask(text);
    return false;
  }
  const fs::path typed = PathFromUtf8(text);
  const fs::path named = typed.is_absolute() ? typed : folder_ / typed;
  if (isFolder(named)) {
    ChangeFolder(named);
    return false;
  }
  std::error_code ec;
  if (!fs::is_regular_file(named, ec)) {
    editText_ = rawText;
    return false;
  }
  // fs::equivalent compares the files themselves, so another spelling of the same path is accepted
  // too.
  if (preview_ && fs::equivalent(named, selectedPath_, ec)) return true;
  // Has to come before the search below, because it refills files_ with the names of the file's
  // own folder.
  if (named.parent_path().lexically_normal() != folder_) ChangeFolder(named.parent_path());
  const std::string name = Utf8FromPath(named.filename());
  const auto it = std::find(files_.begin(), files_.end(), name);
  if (it != files_.end()) {
    LoadPreview(static_cast<int>(it - files_.begin()));
  } else {
    // A file the mask hides: preview it all the same, the user named it.
    selected_ = -1;
    previewFile(named);
  }
  return false;
}

// An index out of range only drops the selection; the preview shown so far stays.
void TextureFileBrowser::LoadPreview(int index) {
  if (index < 0 || index >= static_cast<int>(files_.size())) {
    selected_ = -1;
    return;
  }
  selected_ = index;
  previewFile(folder_ / files_[static_cast<std::size_t>(index)]);
}

void TextureFileBrowser::previewFile(const fs::path& file) {
  // Each preview loads into a new Texture, so one already handed out by TakePreview is not
  // altered.
  auto texture = std::make_shared<Texture>();
  LoadTexture(*texture, Utf8FromPath(file));
  preview_ = std::move(texture);
  previewImage_ = TextureToBitmap(*preview_);
  selectedPath_ = file;
  editText_ = Utf8FromPath(file.filename());
  caption_ = Caption({"Load Texture - [", Utf8FromPath(file.filename()), "]"});
}

std::string TextureFileBrowser::fileName() const { return Utf8FromPath(selectedPath_); }

Image TextureFileBrowser::PreviewArea(std::uint32_t background) const {
  Image area(kPreviewSize, kPreviewSize, background);
  if (!preview_) return area;
  const int w = previewImage_.width(), h = previewImage_.height();
  // Centred; halving the difference also picks the centre part of a larger image.
  const int left = (kPreviewSize - w) / 2, top = (kPreviewSize - h) / 2;
  // The bounds clip both cases: an image 100 pixels wider than the area has left = -50, so the
  // area starts at image column 50, while a smaller one leaves background around it.
  for (int y = std::max(0, top); y < std::min(kPreviewSize, top + h); ++y)
    for (int x = std::max(0, left); x < std::min(kPreviewSize, left + w); ++x)
      area.at(x, y) = previewImage_.at(x - left, y - top);
  return area;
}

// Hands the texture over, so a second call gives nothing until another file is previewed.
std::optional<ChosenTexture> TextureFileBrowser::TakePreview() {
  if (!preview_) return std::nullopt;
  ChosenTexture chosen{std::move(preview_), Utf8FromPath(selectedPath_)};
  preview_.reset();
  return chosen;
}

// The mask may hold several patterns separated by semicolons, with blanks around them, and case is
// ignored. Blank patterns are skipped, so an empty mask matches no file.
bool TextureFileBrowser::MatchesMask(const std::string& name, const std::string& mask) {
  const std::string n = lower(name);
  for (const auto& part : split(mask, ';')) {
    const std::string pattern = lower(trim(part));
    if (!pattern.empty() && wildcard(pattern.c_str(), n.c_str())) return true;
  }
  return false;
}

void TextureFileBrowser::readFolder() {
  folders_.clear();
  files_.clear();
  // The ancestors from the top down, then the open folder.
  std::vector<fs::path> chain;
  // Climbs until a path is its own parent or has none: "/a/b" gives "/a/b", "/a" and "/", which
  // become levels 2, 1 and 0 after the reversal.
  for (fs::path p = folder_;; p = p.parent_path()) {
    chain.push_back(p);
    if (p == p.parent_path() || p.parent_path().empty()) break;
  }
  std::reverse(chain.begin(), chain.end());
  int level = 0;
  for (const auto& p : chain) {
    // A root has no file name part, so its whole path serves as the label.
    const std::string label = Utf8FromPath(p.filename().empty() ? p : p.filename());
    folders_.push_back({label, p, level++, p == folder_});
  }
  std::vector<std::string> subfolders;
  std::error_code ec;
  // The error_code forms keep the walk from throwing; if reading fails part way, the names found
  // so far are still listed.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec so that an entry whose type cannot be read is skipped without ending the
    // loop.
    std::error_code typeError;
    const std::string name = Utf8FromPath(it->path().filename());
    if (it->is_directory(typeError)) {
      if (!name.empty() && name[0] != '.') subfolders.push_back(name);
    } else if (it->is_regular_file(typeError) && MatchesMask(name, mask_)) {
      files_.push_back(name);
    }
  }
  const auto byName = [](const std::string& a, const std::string& b) {
    const std::string la = lower(a), lb = lower(b);
    // Names that differ only in case are ordered by their exact bytes, so the sorted order does
    // not depend on the order the file system gives.
    return la != lb ? la < lb : a < b;
  };
  std::sort(subfolders.begin(), subfolders.end(), byName);
  std::sort(files_.begin(), files_.end(), byName);
  // level is now one more than the open folder's, which places the subfolders directly beneath it.
  for (const auto& name : subfolders) folders_.push_back({name, folder_ / name, level, false});
}

}  // namespace cme
