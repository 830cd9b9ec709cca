/*
 * Checks the photo library that serves the pictures of a directory. Each test fills a temporary
 * directory with files of known content and time, starts the library, and reads pictures and
 * timestamps by position. start() hands its scan to a runner: most tests pass runHere, which
 * finishes the scan before start() returns, while one uses the library's own worker and polls the
 * status. The status is 0 until the scan ends, then 1 on success or -1 on failure.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "JpegFixture.h"
#include "TempDirectory.h"
#include "platform/interfaces/DirectoryPhotoLib.h"
#include "platform/pictures/PictureConverter.h"

namespace vorn {
namespace {

// Writes the file and then sets its modification time. The order matters: the stream is a
// temporary that closes at the end of its statement, and a write flushed after the time was set
// would replace it with the current time.
void writeFile(const std::string& path, const Bytes& bytes, std::chrono::nanoseconds sinceEpoch) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // The file clock may count from another epoch than the system clock, so the time since 1970
    // has to be converted.
    const auto time = std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(sinceEpoch));
    std::filesystem::last_write_time(path, time);
}

// Shorthand for tests in which the content only has to be recognisable and whole milliseconds are
// enough.
void writeFile(const std::string& path, const std::string& text, std::int64_t millis) {
    writeFile(path, Bytes(text.begin(), text.end()), std::chrono::milliseconds(millis));
}

TEST(DirectoryPhotoLib, ThePicturesOfTheDirectoryInNameOrderWithTheirFileTimes) {
    test::TempDirectory dir;
    // The upper-case extension must count as a picture too. The times do not follow the name
    // order, so sorting by time would be noticed.
    writeFile(dir.sub("b.JPG"), "second", 1'500'000'000'123);
    writeFile(dir.sub("a.png"), "first", 1'600'000'000'456);
    writeFile(dir.sub("c.jpeg"), "third", 1'400'000'000'000);
    writeFile(dir.sub("notes.txt"), "no picture", 1'000);
    std::filesystem::create_directory(dir.sub("d.jpg"));  // a folder, not a photo

    DirectoryPhotoLib library(dir.path(), &DirectoryPhotoLib::runHere);
    EXPECT_TRUE(library.isSupported());
    EXPECT_EQ(library.getStatus(), 0);
    // Nothing is listed before start(), although the files already exist.
    EXPECT_EQ(library.getCount(), 0);
    library.start();
    EXPECT_EQ(library.getStatus(), 1);
    ASSERT_EQ(library.getCount(), 3);
    // Position 0 is a.png, although b.JPG was written first.
    EXPECT_EQ(library.getImageData(0), Bytes({'f', 'i', 'r', 's', 't'}));
    EXPECT_EQ(library.getTimestamp(0), 1'600'000'000'456);
    EXPECT_EQ(library.getTimestamp(1), 1'500'000'000'123);
    EXPECT_EQ(library.getImageData(2), Bytes({'t', 'h', 'i', 'r', 'd'}));

    // The bytes are read from disc when asked for, not kept since the scan, so a file deleted
    // later gives no data.
    std::filesystem::remove(dir.sub("a.png"));  // gone since the start
    EXPECT_FALSE(library.getImageData(0));
}

TEST(DirectoryPhotoLib, ThreeJpegPhotosOnTheWorkerGiveTheirBytesAndMillisecondTimes) {
    test::TempDirectory dir;
    // The three photos differ in size or colour, so a mix-up of positions would change the bytes.
    const Bytes red = test::solidJpeg(8, 8, 255, 0, 0);
    const Bytes green = test::solidJpeg(16, 8, 0, 255, 0);
    const Bytes blue = test::solidJpeg(8, 16, 0, 0, 255);
    writeFile(dir.sub("1.jpg"), red, std::chrono::milliseconds(1'700'000'000'001));
    writeFile(dir.sub("2.jpg"), green, std::chrono::milliseconds(1'700'000'000'002));
    writeFile(dir.sub("3.jpg"), blue, std::chrono::milliseconds(1'700'000'000'003));

    DirectoryPhotoLib library(dir.path());  // its own worker
    library.start();
    // The limit turns a worker that never finishes into a failed assertion instead of a test that
    // hangs.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (library.getStatus() == 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
    }
    ASSERT_EQ(library.getStatus(), 1);
    ASSERT_EQ(library.getCount(), 3);
    EXPECT_EQ(library.getImageData(0), red);
    EXPECT_EQ(library.getImageData(1), green);
    EXPECT_EQ(library.getImageData(2), blue);
    EXPECT_EQ(PictureConverter::formatOf(*library.getImageData(1)), PictureConverter::Format::JPEG);
    EXPECT_EQ(library.getTimestamp(0), 1'700'000'000'001);
    EXPECT_EQ(library.getTimestamp(2), 1'700'000'000'003);
}

TEST(DirectoryPhotoLib, FoldersOneLevelDownCountTooAndHiddenOnesDoNot) {
    test::TempDirectory dir;
    std::filesystem::create_directories(dir.sub("Screenshots"));
    // This makes two levels: 2024 is searched, but 2024/deeper lies too far down, so far.jpg must
    // be missing from the count.
    std::filesystem::create_directories(dir.sub("2024/deeper"));
    std::filesystem::create_directories(dir.sub(".thumbnails"));
    writeFile(dir.sub("top.jpg"), "top", 1);
    writeFile(dir.sub("Screenshots/shot.png"), "shot", 2);
    writeFile(dir.sub("2024/trip.jpg"), "trip", 3);
    writeFile(dir.sub("2024/deeper/far.jpg"), "far", 4);
    writeFile(dir.sub(".thumbnails/t.png"), "thumb", 5);

    DirectoryPhotoLib library(dir.path(), &DirectoryPhotoLib::runHere);
    library.start();
    ASSERT_EQ(library.getStatus(), 1);
    // Five files were written and three count. They are ordered by path below the directory, and
    // "2024/trip.jpg" comes before "Screenshots/shot.png" and "top.jpg" because '2' sorts before
    // 'S' and 'S' before 't'.
    ASSERT_EQ(library.getCount(), 3);
    EXPECT_EQ(library.getImageData(0), Bytes({'t', 'r', 'i', 'p'}));  // "2024/trip.jpg"
    EXPECT_EQ(library.getImageData(1), Bytes({'s', 'h', 'o', 't'}));
    EXPECT_EQ(library.getImageData(2), Bytes({'t', 'o', 'p'}));
}

TEST(DirectoryPhotoLib, AnEmptyFolderCompletesAtOnceWithNoPictures) {
    test::TempDirectory dir;
    DirectoryPhotoLib library(dir.path(), &DirectoryPhotoLib::runHere);
    library.start();
    EXPECT_EQ(library.getStatus(), 1);
    EXPECT_EQ(library.getCount(), 0);
    EXPECT_FALSE(library.getImageData(0));
}

TEST(DirectoryPhotoLib, TheStatusIsGivenOnceAndALaterStartChangesNothing) {
    test::TempDirectory dir;
    writeFile(dir.sub("a.jpg"), "a", 10);
    int runs = 0;
    // The runner counts how often the library asks for a scan and runs each task at once.
    DirectoryPhotoLib library(dir.path(), [&runs](std::function<void()> task) {
        ++runs;
        task();
    });
    library.start();
    ASSERT_EQ(library.getCount(), 1);
    writeFile(dir.sub("b.jpg"), "b", 20);
    library.start();
    // The second start() did not scan again, so b.jpg, written in between, stays unlisted.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(library.getStatus(), 1);
    EXPECT_EQ(library.getCount(), 1);
}

TEST(DirectoryPhotoLib, PositionsOutsideTheLibraryGiveNothing) {
    test::TempDirectory dir;
    writeFile(dir.sub("a.jpg"), "a", 10);
    writeFile(dir.sub("b.jpg"), "b", 20);
    DirectoryPhotoLib library(dir.path(), &DirectoryPhotoLib::runHere);
    EXPECT_FALSE(library.getImageData(0));  // before the start
    EXPECT_EQ(library.getTimestamp(0), 0);
    library.start();
    // With two photos only 0 and 1 are valid. 2 is the first position past the end, and the
    // extreme values would expose an index that is narrowed or calculated with before it is
    // checked.
    for (const std::int32_t position : {-1, 2, 3, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(position);
        EXPECT_FALSE(library.getImageData(position));
        // 0 stands for no time, since the method returns a plain number and cannot say that the
        // photo is missing.
        EXPECT_EQ(library.getTimestamp(position), 0);
    }
    EXPECT_TRUE(library.getImageData(1));
}

TEST(DirectoryPhotoLib, TimesAreRoundedDownToTheWholeMillisecond) {
    test::TempDirectory dir;
    // 123.999999 ms must give 123: rounding to the nearest would give 124.
    writeFile(dir.sub("a.jpg"), Bytes{1}, std::chrono::nanoseconds(1'700'000'000'123'999'999));
    writeFile(dir.sub("b.jpg"), Bytes{2}, std::chrono::nanoseconds(-1'500'000));  // 1.5 ms before 1970
    DirectoryPhotoLib library(dir.path(), &DirectoryPhotoLib::runHere);
    library.start();
    ASSERT_EQ(library.getCount(), 2);
    EXPECT_EQ(library.getTimestamp(0), 1'700'000'000'123);
    // -1.5 ms rounds down to -2. Plain integer division would cut towards zero and give -1, so
    // times before 1970 need a true floor.
    EXPECT_EQ(library.getTimestamp(1), -2);
}

TEST(DirectoryPhotoLib, AMissingDirectoryIsNoLibraryAndFails) {
    test::TempDirectory dir;
    DirectoryPhotoLib library(dir.sub("none"), &DirectoryPhotoLib::runHere);
    EXPECT_FALSE(library.isSupported());
    library.start();
    // A missing directory ends in -1, unlike an empty one, which completes with 1 and no pictures.
    EXPECT_EQ(library.getStatus(), -1);
    EXPECT_EQ(library.getCount(), 0);
}

}  // namespace
}  // namespace vorn
