// The PAK file format: the 12-byte header, the 64-byte directory record, and
// the little-endian and bounds helpers every reader and writer uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace pak {

// "PACK" read as a little-endian u32.
constexpr std::uint32_t PakMagic = 0x4B434150u;
constexpr std::uint32_t PakHeaderSize = 12;
constexpr std::uint32_t PakEntrySize = 64;
constexpr std::size_t PakNameSize = 56;

inline std::uint32_t LoadU32(const void* at) {
  const BYTE* b = static_cast<const BYTE*>(at);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline void StoreU32(void* at, std::uint32_t value) {
  BYTE* b = static_cast<BYTE*>(at);
  b[0] = static_cast<BYTE>(value);
  b[1] = static_cast<BYTE>(value >> 8);
  b[2] = static_cast<BYTE>(value >> 16);
  b[3] = static_cast<BYTE>(value >> 24);
}

// A little-endian u32 field of an on-disk record; byte-aligned, so a record
// may be addressed anywhere in the view.
struct LeU32 {
  BYTE bytes[4];
  std::uint32_t get() const { return LoadU32(bytes); }
  void set(std::uint32_t value) { StoreU32(bytes, value); }
};

// The archive header as the plug-in keeps it: a copy in host byte order.
struct PakHeader {
  std::uint32_t magic;      // "PACK"
  std::uint32_t dirOffset;  // file offset of the directory
  std::uint32_t dirLength;  // length of the directory in bytes, 64 per entry
};
static_assert(sizeof(PakHeader) == 12, "header is 12 bytes");

inline PakHeader ReadPakHeader(const BYTE* at) {
  return PakHeader{LoadU32(at), LoadU32(at + 4), LoadU32(at + 8)};
}

inline void WritePakHeader(BYTE* at, const PakHeader& header) {
  StoreU32(at, header.magic);
  StoreU32(at + 4, header.dirOffset);
  StoreU32(at + 8, header.dirLength);
}

// One directory record, exactly as stored.
struct PakEntry {
  char name[PakNameSize];  // full '/'-separated path, zero-terminated inside the field
  LeU32 offset;            // file offset of the entry's data
  LeU32 size;              // length of the entry's data in bytes
};
static_assert(sizeof(PakEntry) == 64, "record is 64 bytes");
static_assert(offsetof(PakEntry, offset) == 56, "offset at 56");
static_assert(offsetof(PakEntry, size) == 60, "size at 60");
static_assert(alignof(PakEntry) == 1, "records are addressed at any offset");

// Length of a record's name: up to its terminator, never beyond its field. A
// name without a terminator counts as all 56 characters.
inline std::size_t EntryNameLength(const PakEntry& entry) {
  const void* zero = std::memchr(entry.name, 0, PakNameSize);
  return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - entry.name) : PakNameSize;
}

// True when [offset, offset + length) lies inside [0, size), checked without wrap.
inline bool RangeInside(std::uint64_t size, std::uint64_t offset, std::uint64_t length) {
  return offset <= size && length <= size - offset;
}

// The number of whole records in a directory; a partial last record is no entry.
inline std::uint32_t EntryCount(const PakHeader& header) { return header.dirLength / PakEntrySize; }

}  // namespace pak
