#pragma once
// A deflated ZIP file made with minizip, for the archive tests of the installer.

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace setuptest {

inline void makeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& items)
{
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(z);
    for (const auto& [name, content] : items) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, content.data(), unsigned(content.size())), ZIP_OK);
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

} // namespace setuptest
