// ReadArchiveDirectory: the header, then the directory, each read checked
// against the size of the file.
#include "tools/reader/archive_directory.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "hostlib/path_forms.h"

namespace pakcli {

// Loads the header and directory records of a PAK archive through a read callback, so the parsing
// does not depend on where the bytes come from. FileReader makes such a callback for a file on
// disk and reports its size; ReadArchiveDirectory then takes both and checks each range against
// that size before reading it. The records are sized only once the directory is known to lie
// inside the file.
bool ReadArchiveDirectory(const ArchiveReader& read, std::uint64_t fileSize,
                          ArchiveDirectory* directory, std::string* error) {
  directory->fileSize = fileSize;
  directory->records.clear();
  if (fileSize == 0) {
    // An empty file gets the header of an archive without entries: the directory starts right
    // behind the header and has length 0.
    directory->header = pak::PakHeader{pak::PakMagic, pak::PakHeaderSize, 0};
    return true;
  }
  BYTE bytes[pak::PakHeaderSize];
  if (fileSize < pak::PakHeaderSize || !read(0, bytes, sizeof bytes)) {
    *error = "the file is shorter than the 12-byte PAK header";
    return false;
  }
  directory->header = pak::ReadPakHeader(bytes);
  const pak::PakHeader& header = directory->header;
  if (header.magic != pak::PakMagic) {
    *error = "the file does not start with PACK";
    return false;
  }
  if (!pak::RangeInside(fileSize, header.dirOffset, header.dirLength) ||
      header.dirOffset < pak::PakHeaderSize) {
    *error = "its directory lies outside the file or in the header";
    return false;
  }
  directory->records.resize(pak::EntryCount(header));
  if (!directory->records.empty() &&
      !read(header.dirOffset, directory->records.data(),
            directory->records.size() * sizeof(pak::PakEntry))) {
    *error = "its directory cannot be read";
    return false;
  }
  return true;
}

bool FileReader(const std::string& path, ArchiveReader* read, std::uint64_t* fileSize) {
  std::error_code ec;
  const std::filesystem::path local = LocalPath(path);
  if (!std::filesystem::is_regular_file(local, ec)) return false;
  *fileSize = std::filesystem::file_size(local, ec);
  if (ec) return false;
  // std::function needs a copyable callable and a stream cannot be copied, so the copies share
  // one; the file closes when the last copy goes.
  auto in = std::make_shared<std::ifstream>();
  // Reads go straight to the file: they are large, and each starts anew.
  in->rdbuf()->pubsetbuf(nullptr, 0);
  in->open(local, std::ios::binary);
  if (!*in) return false;
  *read = [in](std::uint64_t offset, void* buffer, std::size_t length) {
    // A failed or short read leaves error bits set, and seekg would then fail too; clearing them
    // lets the next read succeed.
    in->clear();
    in->seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in->read(static_cast<char*>(buffer), static_cast<std::streamsize>(length)));
  };
  return true;
}

}  // namespace pakcli
