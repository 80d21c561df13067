/*
 * Gives volume kinds their label and sort rank, and derives a volume's identity and fill level
 * from its stored fields. Both switches let `other` break out to the final return, so a value
 * outside the enumerators is also treated as `other`.
 */
#include <algorithm>

#include <MonitorKit/Disks/DiskVolume.hpp>

namespace corvane {

std::string_view label(DiskVolumeKind kind) {
  switch (kind) {
    case DiskVolumeKind::system:
      return "系统盘";
    case DiskVolumeKind::internalVol:
      return "本机卷";
    case DiskVolumeKind::external:
      return "外置盘";
    case DiskVolumeKind::diskImage:
      return "磁盘映像";
    case DiskVolumeKind::network:
      return "网络卷";
    case DiskVolumeKind::other:
      break;
  }
  return "其他卷";
}

int sortRank(DiskVolumeKind kind) {
  switch (kind) {
    case DiskVolumeKind::system:
      return 0;
    case DiskVolumeKind::internalVol:
      return 1;
    case DiskVolumeKind::external:
      return 2;
    case DiskVolumeKind::diskImage:
      return 4;
    case DiskVolumeKind::network:
      return 5;
    case DiskVolumeKind::other:
      break;
  }
  return 3;
}

bool isVirtual(DiskVolumeKind kind) {
  return kind == DiskVolumeKind::diskImage || kind == DiskVolumeKind::network;
}

std::string DiskVolume::id() const {
  return bsdName.empty() ? path : bsdName + ":" + path;
}

double DiskVolume::used() const {
  return std::max(total - free, 0.0);
}

// A total of 0 gives 0 instead of a division by zero; 100 total with 25 free gives 75 / 100 =
// 0.75.
double DiskVolume::usage() const {
  return total > 0 ? used() / total : 0;
}

}  // namespace corvane
