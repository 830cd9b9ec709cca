#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempDirectory.h"
#include "platform/DirectoryPhotoLib.h"

namespace vorn {
namespace {

void writeFile(const std::string& path, const std::string& bytes, std::int64_t millis) {
    std::ofstream(path, std::ios::binary) << bytes;
    const auto time = std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
        std::chrono::milliseconds(millis)));
    std::filesystem::last_write_time(path, time);
}

TEST(DirectoryPhotoLib, ThePicturesOfTheDirectoryInNameOrderWithTheirFileTimes) {
    test::TempDirectory dir;
    writeFile(dir.sub("b.JPG"), "second", 1'500'000'000'123);
    writeFile(dir.sub("a.png"), "first", 1'600'000'000'456);
    writeFile(dir.sub("c.jpeg"), "third", 1'400'000'000'000);
    writeFile(dir.sub("notes.txt"), "no picture", 1'000);
    std::filesystem::create_directory(dir.sub("d.jpg"));  // a directory, not a photo

    DirectoryPhotoLib library(dir.path());
    EXPECT_TRUE(library.isSupported());
    EXPECT_EQ(library.getStatus(), 0);
    EXPECT_EQ(library.getCount(), 0);
    library.start();
    EXPECT_NE(library.getStatus(), 0);
    ASSERT_EQ(library.getCount(), 3);
    EXPECT_EQ(library.getImageData(0), Bytes({'f', 'i', 'r', 's', 't'}));
    EXPECT_EQ(library.getTimestamp(0), 1'600'000'000'456);
    EXPECT_EQ(library.getTimestamp(1), 1'500'000'000'123);
    EXPECT_EQ(library.getImageData(2), Bytes({'t', 'h', 'i', 'r', 'd'}));
    EXPECT_FALSE(library.getImageData(3));
    EXPECT_FALSE(library.getImageData(-1));
    EXPECT_EQ(library.getTimestamp(3), 0);

    std::filesystem::remove(dir.sub("a.png"));  // gone since the start
    EXPECT_FALSE(library.getImageData(0));
}

TEST(DirectoryPhotoLib, AMissingDirectoryIsNoLibrary) {
    test::TempDirectory dir;
    DirectoryPhotoLib library(dir.sub("none"));
    EXPECT_FALSE(library.isSupported());
    library.start();
    EXPECT_EQ(library.getCount(), 0);
}

}  // namespace
}  // namespace vorn
