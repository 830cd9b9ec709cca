/*
 * Checks the contract of named byte entries against a directory and an in-memory storage, then
 * what the directory kind does on disk. The contract tests go through the Storage interface alone
 * and get a new storage each. The directory tests look at the folder from outside, by names, modes
 * and raw contents, and plant links, leftovers or wide modes there themselves. Failing system
 * calls come from a file system handed to the storage, and a second program is played by a forked
 * child. The last test covers the storage that the whole process shares.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FaultyFileSystem.h"
#include "TempDirectory.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/storage/MemoryStorage.h"
#include "vocabulary/errors/IOException.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

using test::FaultyFileSystem;
using test::TempDirectory;
using Call = FaultyFileSystem::Call;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Reads past the storage and its file system, so an armed fault or a wrong name mapping cannot
// hide what is on disk. A file that cannot be opened reads as empty.
std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// lstat reports a link itself and not its target. The mask keeps the permission bits together with
// set-id and sticky bits, so an unexpected one of those fails the comparison too.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The contract every storage keeps, run over each kind.
struct StorageKind {
    // Becomes the end of the generated test names, so it has to be unique and made of letters,
    // digits or underscores.
    const char* label;
    std::function<std::shared_ptr<Storage>(const std::string& directory)> make;
};

class StorageContract : public ::testing::TestWithParam<StorageKind> {
protected:
    // Declared before storage_, whose initializer uses it; it is also destroyed after it, so the
    // folder is still there while the storage closes.
    TempDirectory dir_;
    std::shared_ptr<Storage> storage_ = GetParam().make(dir_.sub("store"));
};

TEST_P(StorageContract, WriteReplacesTheWholeEntryAndReadGivesItBack) {
    EXPECT_FALSE(storage_->exists("vorn/Bank_2epng"));
    storage_->write("vorn/Bank_2epng", bytesOf("a longer first content"));
    // Shorter on purpose: written over the old bytes without cutting them off, the entry would
    // read "shortger first content".
    storage_->write("vorn/Bank_2epng", bytesOf("short"));
    EXPECT_TRUE(storage_->exists("vorn/Bank_2epng"));
    EXPECT_EQ(storage_->read("vorn/Bank_2epng"), bytesOf("short"));
    // An entry of no bytes is still an entry, unlike a missing one.
    storage_->write("empty", Bytes{});
    EXPECT_TRUE(storage_->exists("empty"));
    EXPECT_EQ(storage_->read("empty"), Bytes{});
}

TEST_P(StorageContract, MissingEntriesAndRemoval) {
    EXPECT_THROW(storage_->read("missing"), IOException);
    // Removing is about the result, so a name that is already gone is no error, while reading it
    // is one.
    EXPECT_NO_THROW(storage_->remove("missing"));
    storage_->write("a", bytesOf("1"));
    storage_->remove("a");
    EXPECT_FALSE(storage_->exists("a"));
    EXPECT_THROW(storage_->read("a"), IOException);
}

// An empty name is the caller's mistake and is reported as such by each of the four operations,
// even by exists and remove, which otherwise accept a missing entry quietly.
TEST_P(StorageContract, TheEmptyNameIsRefused) {
    EXPECT_THROW(storage_->read(""), IllegalArgumentException);
    EXPECT_THROW(storage_->write("", bytesOf("x")), IllegalArgumentException);
    EXPECT_THROW(storage_->exists(""), IllegalArgumentException);
    EXPECT_THROW(storage_->remove(""), IllegalArgumentException);
}

TEST_P(StorageContract, NamesAreOpaqueKeys) {
    // Names that a path would fold together stay distinct entries.
    const char* names[] = {"a/b", "a%2Fb", "a_2fb", "..", ".", "../x", "/x", "x"};
    // All names are written before the first is read. If "a/b" and "a%2Fb" shared one entry,
    // reading "a/b" would give back the later text "a%2Fb".
    for (const char* name : names) {
        storage_->write(name, bytesOf(name));
    }
    for (const char* name : names) {
        EXPECT_EQ(storage_->read(name), bytesOf(name)) << name;
    }
}

TEST_P(StorageContract, ALockKeepsEveryOtherTakerOffUntilItGoes) {
    auto held = storage_->tryLock("KELMAR-VORN.dat.lock");
    ASSERT_NE(held, nullptr);
    // The lock is not re-entrant: the same storage object in the same thread is turned away as
    // well, with null and without waiting.
    EXPECT_EQ(storage_->tryLock("KELMAR-VORN.dat.lock"), nullptr);
    // Another name is another lock.
    EXPECT_NE(storage_->tryLock("other.lock"), nullptr);
    // Dropping the handle is what frees the lock; there is no separate unlock call here.
    held.reset();
    EXPECT_NE(storage_->tryLock("KELMAR-VORN.dat.lock"), nullptr);
}

TEST_P(StorageContract, EachReplacingWriteMakesANewRevision) {
    EXPECT_EQ(storage_->revision("a"), std::nullopt);
    storage_->write("a", bytesOf("same"));
    const auto first = storage_->revision("a");
    ASSERT_TRUE(first);
    EXPECT_EQ(storage_->revision("a"), first);  // a look changes nothing
    // The same bytes again still count as a new revision: it tells that the entry was replaced,
    // not that its content differs.
    storage_->write("a", bytesOf("same"));
    const auto second = storage_->revision("a");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    storage_->remove("a");
    EXPECT_EQ(storage_->revision("a"), std::nullopt);
}

// A large entry goes out in parts and is compared with them piece by piece.
TEST_P(StorageContract, AnEntryWrittenInPartsAndComparedWithParts) {
    const std::string big(600 * 1024, 'k');  // beyond one piece of the file's own
    // The parts are views, so big has to live as long as they are used. The empty one in the
    // middle adds nothing and must not end the writing or the comparing early.
    const std::vector<std::string_view> parts = {"head", "#", "", big, ",", "tail"};
    storage_->write("a", parts);
    std::string joined;
    for (const auto part : parts) {
        joined += part;
    }
    EXPECT_EQ(storage_->read("a"), bytesOf(joined));
    EXPECT_TRUE(storage_->holds("a", parts));
    const std::string_view whole = joined;
    // Cut elsewhere than when written, into "hea" and "d#kkk...": only the joined bytes count, not
    // where the parts meet.
    const std::vector<std::string_view> same = {whole.substr(0, 3), whole.substr(3)};
    EXPECT_TRUE(storage_->holds("a", same));
    std::string other = big;
    // The differing byte lies at offset 614404 (5 bytes before big, then 614399 of it), so a
    // comparison that stops after the first piece would miss it.
    other.back() = 'x';
    // The lengths matter both ways: "shorter" is a true beginning of the entry and "longer" has
    // the whole entry as its beginning, and neither may pass as equal.
    const struct {
        const char* label;
        std::vector<std::string_view> parts;
    } differing[] = {
        {"one byte", {"head", "#", other, ",", "tail"}},
        {"shorter", {"head", "#", big, ","}},
        {"longer", {"head", "#", big, ",", "tail", "!"}},
        {"nothing", {}},
    };
    for (const auto& row : differing) {
        EXPECT_FALSE(storage_->holds("a", row.parts)) << row.label;
    }
    // A missing entry is an error here, not a plain "differs".
    EXPECT_THROW(storage_->holds("missing", parts), IOException);
}

TEST_P(StorageContract, TheStartOfAnEntry) {
    storage_->write("a", bytesOf("header#body"));
    EXPECT_EQ(storage_->readStart("a", 6), bytesOf("header"));
    // The count is an upper limit: the entry has 11 bytes, so asking for 100 gives those 11 and no
    // error.
    EXPECT_EQ(storage_->readStart("a", 100), bytesOf("header#body"));
    EXPECT_EQ(storage_->readStart("a", 0), Bytes{});
    EXPECT_THROW(storage_->readStart("missing", 6), IOException);
}

// The memory kind ignores the directory it is offered; nothing in the contract tests may therefore
// rely on files.
INSTANTIATE_TEST_SUITE_P(Kinds, StorageContract,
                         ::testing::Values(StorageKind{"Directory",
                                                       [](const std::string& d) {
                                                           return std::make_shared<DirectoryStorage>(d);
                                                       }},
                                           StorageKind{"Memory",
                                                       [](const std::string&) {
                                                           return std::make_shared<MemoryStorage>();
                                                       }}),
                         [](const auto& info) { return std::string(info.param.label); });

// Bytes outside a small plain set become % and two upper-case hex digits, one byte at a time, so a
// two-byte letter gives two escapes. Escaping the percent sign keeps names apart: "a/b" gives
// "a%2Fb", while the name "a%2Fb" gives "a%252Fb". Only a leading dot is escaped, which rules out
// "." and ".." and keeps entries away from the ".tmp-" names of unfinished writes.
TEST(DirectoryStorage, EntryNamesBecomeOneFlatFileName) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"KELMAR-VORN.dat", "KELMAR-VORN.dat"},
        {"vorn/Bank_2epng", "vorn%2FBank_2epng"},
        {"../x", "%2E.%2Fx"},
        {"a/b", "a%2Fb"},
        {".", "%2E"},
        {"..", "%2E."},
        {"/x", "%2Fx"},
        {"a\\b", "a%5Cb"},
        {"100%", "100%25"},
        {"a b", "a%20b"},
        {"\xC3\xA9", "%C3%A9"},
        {".tmp-x", "%2Etmp-x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryStorage::fileNameOf(c.name), c.file) << c.name;
    }
    // The length is given because a plain C string would end at the NUL.
    EXPECT_EQ(DirectoryStorage::fileNameOf(std::string_view("n\0l", 3)), "n%00l");
}

TEST(DirectoryStorage, NoNameReachesOutsideTheDirectory) {
    TempDirectory dir;
    DirectoryStorage storage(dir.sub("store"));
    for (const char* name : {"../x", "a/b", ".", "..", "/x", "../../etc/passwd", "sub/../../y"}) {
        storage.write(name, bytesOf("data"));
    }
    // The folder beside the store shows any escape: a followed "../x" would leave a second name
    // here.
    EXPECT_EQ(TempDirectory::names(dir.path()), std::set<std::string>{"store"});
    for (const std::string& file : TempDirectory::names(dir.sub("store"))) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.sub("store/" + file))) << file;
        EXPECT_NE(file.front(), '.') << file;
    }
}

// The mask can only take bits away from the mode asked for. Under 0 nothing is taken, so the mode
// asked for must itself be narrow; under 0277 a folder asked for with 0700 starts as 0500 and a
// file asked for with 0600 as 0400, so the modes have to be set explicitly afterwards.
TEST(DirectoryStorage, DirectoryAndFilesArePrivateWhateverTheUmask) {
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        TempDirectory dir;
        test::UmaskScope umask(mask);
        DirectoryStorage storage(dir.sub("store"));
        storage.write("KELMAR-VORN.dat", bytesOf("x"));
        EXPECT_EQ(modeOf(dir.sub("store")), 0700u) << std::oct << mask;
        EXPECT_EQ(modeOf(dir.sub("store/KELMAR-VORN.dat")), 0600u) << std::oct << mask;
    }
    TempDirectory dir;
    ASSERT_EQ(::mkdir(dir.sub("wide").c_str(), 0755), 0);
    // mkdir's mode passes through the umask of whoever runs the tests; chmod makes it exactly
    // 0755.
    ASSERT_EQ(::chmod(dir.sub("wide").c_str(), 0755), 0);
    DirectoryStorage wide(dir.sub("wide"));
    EXPECT_EQ(modeOf(dir.sub("wide")), 0700u);
}

// A folder others could enter kept its files open to them too: both are
// narrowed to the owner, and nothing outside the folder is touched.
TEST(DirectoryStorage, AWideFolderIsNarrowedWithTheFilesWrittenBefore) {
    TempDirectory dir;
    const std::string wide = dir.sub("wide");
    ASSERT_EQ(::mkdir(wide.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(wide.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((wide + "/inner").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((wide + "/inner").c_str(), 0755), 0);
    // The new mode is the old one without its group and other bits: 0755 gives 0700 and 0444 gives
    // 0400. The owner gains no right, so a read-only file stays read-only.
    struct File {
        const char* name;
        mode_t before;
        mode_t after;
    } files[] = {
        {"KELMAR-VORN.dat", 0644, 0600}, {"tables", 0640, 0600}, {"others", 0604, 0600},
        {"run", 0755, 0700},             {"kept", 0600, 0600},   {"read-only", 0444, 0400},
    };
    for (const File& file : files) {
        { std::ofstream(wide + "/" + file.name) << "x"; }
        ASSERT_EQ(::chmod((wide + "/" + file.name).c_str(), file.before), 0) << file.name;
    }
    { std::ofstream(dir.sub("outside")) << "outside"; }
    ASSERT_EQ(::chmod(dir.sub("outside").c_str(), 0644), 0);
    // A chmod by path would go through this link and change the file outside.
    ASSERT_EQ(::symlink(dir.sub("outside").c_str(), (wide + "/link").c_str()), 0);

    // Opening the storage does the narrowing; no entry has to be used first.
    DirectoryStorage storage(wide);
    EXPECT_EQ(modeOf(wide), 0700u);
    for (const File& file : files) {
        EXPECT_EQ(modeOf(wide + "/" + file.name), file.after) << file.name;
    }
    EXPECT_EQ(modeOf(dir.sub("outside")), 0644u) << "a link's target is not the store's";
    EXPECT_EQ(modeOf(wide + "/inner"), 0755u) << "only the files are narrowed";
    EXPECT_EQ(storage.read("KELMAR-VORN.dat"), bytesOf("x"));
}

// A store folder named by a link is refused as one: a link could lead the
// store elsewhere. Neither the link nor the folder it leads to is touched.
TEST(DirectoryStorage, AFolderGivenAsASymlinkIsRefusedAsOne) {
    TempDirectory dir;
    ASSERT_EQ(::mkdir(dir.sub("real").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.sub("real").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dir.sub("real").c_str(), dir.sub("link").c_str()), 0);
    ASSERT_EQ(::symlink(dir.sub("nowhere").c_str(), dir.sub("dangling").c_str()), 0);
    // With a trailing slash the system resolves the link, so a look at "link/" as given would see
    // an ordinary folder. The dangling link has no folder behind it, and none may be made there.
    for (const std::string name : {"link", "link/", "dangling"}) {
        try {
            DirectoryStorage storage(dir.sub(name));
            ADD_FAILURE() << name << " was taken";
        } catch (const IOException& error) {
            // The text is checked because another failure would be an IOException too and could
            // pass for the refusal.
            EXPECT_NE(std::string(error.what()).find("is a symlink"), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(modeOf(dir.sub("real")), 0755u);
    EXPECT_FALSE(std::filesystem::exists(dir.sub("nowhere")));
    EXPECT_NO_THROW(DirectoryStorage(dir.sub("real")));
}

// A directory there already that its owner made read-only (or closed) is
// refused and left as it is, whoever runs the program (root too).
TEST(DirectoryStorage, AnOldDirectoryItsOwnerMayNotWriteIsRefusedAndLeftAsItIs) {
    // Each mode lacks one of the owner's rights: 0500 and 0555 writing, 0300 reading, 0600
    // entering. Root passes the system's access checks regardless, so the refusal has to come from
    // the mode bits themselves.
    for (const mode_t mode : {mode_t{0500}, mode_t{0300}, mode_t{0600}, mode_t{0555}}) {
        TempDirectory dir;
        ASSERT_EQ(::mkdir(dir.sub("kept").c_str(), 0700), 0);
        ASSERT_EQ(::chmod(dir.sub("kept").c_str(), mode), 0);
        EXPECT_THROW(DirectoryStorage(dir.sub("kept")), IOException) << std::oct << mode;
        // Even 0555, which is open to others, is not narrowed: the refusal comes without any
        // change.
        EXPECT_EQ(modeOf(dir.sub("kept")), mode) << std::oct << mode;
        ASSERT_EQ(::chmod(dir.sub("kept").c_str(), 0700), 0);  // for the clean-up
    }
}

TEST(DirectoryStorage, SymbolicLinksAreNeitherFollowedNorWrittenThrough) {
    TempDirectory dir;
    DirectoryStorage storage(dir.sub("store"));
    { std::ofstream(dir.sub("secret")) << "outside"; }
    ASSERT_EQ(::symlink(dir.sub("secret").c_str(), dir.sub("store/link").c_str()), 0);
    EXPECT_THROW(storage.read("link"), IOException);
    EXPECT_FALSE(storage.exists("link"));
    // The write replaces the link under its name by a regular file; opening the name for writing
    // would have changed the file outside.
    storage.write("link", bytesOf("inside"));
    EXPECT_EQ(fileContent(dir.sub("secret")), "outside");
    EXPECT_EQ(storage.read("link"), bytesOf("inside"));
}

// Two causes: a regular file stands where the folder should be, or the parent is missing. Only the
// last level of the path is made.
TEST(DirectoryStorage, ADirectoryThatCannotBeMadeIsAnError) {
    TempDirectory dir;
    { std::ofstream(dir.sub("plain")) << "a file"; }
    EXPECT_THROW(DirectoryStorage(dir.sub("plain")), IOException);
    EXPECT_THROW(DirectoryStorage(dir.sub("missing/deeper")), IOException);
}

// A failed write keeps the old content byte for byte and leaves no temporary file.
TEST(DirectoryStorage, AFailedWriteKeepsTheOldEntry) {
    // Each row breaks one step of a replacing write, from creating the temporary file through its
    // mode, content, flush and close to the rename. The first row lets only 10 of the 200 new
    // bytes through.
    struct Fault {
        const char* label;
        std::function<void(FaultyFileSystem&)> arm;
    } faults[] = {
        {"disc full mid-write", [](FaultyFileSystem& fs) { fs.limitWrites(10); }},
        {"write error", [](FaultyFileSystem& fs) { fs.failCall(Call::Write, EIO); }},
        {"failed flush", [](FaultyFileSystem& fs) { fs.failCall(Call::Fsync, EIO); }},
        {"failed rename", [](FaultyFileSystem& fs) { fs.failCall(Call::Rename, EXDEV); }},
        {"failed close", [](FaultyFileSystem& fs) { fs.failCall(Call::Close, EIO); }},
        {"failed mode", [](FaultyFileSystem& fs) { fs.failCall(Call::Fchmod, EPERM); }},
        {"cannot create", [](FaultyFileSystem& fs) { fs.failCall(Call::Open, EACCES); }},
    };
    for (const auto& fault : faults) {
        TempDirectory dir;
        auto fs = std::make_shared<FaultyFileSystem>();
        // The test shares the file system with the storage, so the first write succeeds and the
        // fault is armed only for the second.
        DirectoryStorage storage(dir.sub("store"), fs);
        const std::string old = "the old content, which must survive";
        storage.write("KELMAR-VORN.dat", bytesOf(old));
        fault.arm(*fs);
        EXPECT_THROW(storage.write("KELMAR-VORN.dat", bytesOf(std::string(200, 'n'))), IOException) << fault.label;
        fs->heal();
        EXPECT_EQ(fileContent(dir.sub("store/KELMAR-VORN.dat")), old) << fault.label;
        // The old name alone remains, so the clean-up after the failure worked as well.
        EXPECT_EQ(TempDirectory::names(dir.sub("store")), std::set<std::string>{"KELMAR-VORN.dat"}) << fault.label;
    }
}

// Without the first flush, a crash after the rename could leave the new name over content that had
// not reached the disk. The directory's flush makes the rename itself last.
TEST(DirectoryStorage, TheNewContentIsFlushedBeforeItReplacesTheOld) {
    TempDirectory dir;
    auto fs = std::make_shared<FaultyFileSystem>();
    DirectoryStorage storage(dir.sub("store"), fs);
    storage.write("a", bytesOf("1"));
    // One flush of the file before the rename, one of the directory after it.
    EXPECT_EQ(fs->uses(Call::Fsync), 2);
    EXPECT_EQ(fs->uses(Call::Rename), 1);
}

TEST(DirectoryStorage, LeftoversOfInterruptedWritesAreRemovedUnread) {
    TempDirectory dir;
    DirectoryStorage storage(dir.sub("store"));
    storage.write("KELMAR-VORN.dat", bytesOf("kept"));
    { std::ofstream(dir.sub("store/.tmp-0123456789abcdef")) << "half a fi"; }
    storage.removeLeftovers();
    EXPECT_EQ(TempDirectory::names(dir.sub("store")), std::set<std::string>{"KELMAR-VORN.dat"});
    EXPECT_EQ(storage.read("KELMAR-VORN.dat"), bytesOf("kept"));
}

// A clean-up in one program leaves another program's write under way alone.
TEST(DirectoryStorage, ATemporaryFileAWriteHoldsIsNoLeftover) {
    TempDirectory dir;
    DirectoryStorage storage(dir.sub("store"));
    const std::string underWay = dir.sub("store/.tmp-00000000000000aa");
    const int writer = ::open(underWay.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(writer, 0);
    // The lock marks the file as in use. flock locks belong to the open file, not the process, so
    // the storage's own attempt on a second descriptor fails here just as it would from another
    // program.
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    storage.removeLeftovers();
    EXPECT_TRUE(std::filesystem::exists(underWay));
    ::close(writer);  // the writer died: what it left is a leftover now
    storage.removeLeftovers();
    EXPECT_FALSE(std::filesystem::exists(underWay));
}

// Two programs over one folder: one lock file between them, which the
// system frees when its holder is killed.
TEST(DirectoryStorage, ALockHeldByAKilledProgramIsFree) {
    TempDirectory dir;
    DirectoryStorage here(dir.sub("store"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child stays in this branch until it is killed. It must not return into the test, where
    // its copy of the TempDirectory would clear away the folder both use.
    if (holder == 0) {
        DirectoryStorage there(dir.sub("store"));
        const auto lock = there.tryLock("KELMAR-VORN.dat.lock");
        // The result goes through the pipe because a failed expectation in the child would not
        // reach the parent's test.
        const char taken = lock ? 1 : 0;
        (void)!::write(ready[1], &taken, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char taken = 0;
    // Waits until the child has tried for the lock. With the parent's writing end closed, a child
    // that died early makes this read return 0 instead of hanging.
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(here.tryLock("KELMAR-VORN.dat.lock"), nullptr);
    ::kill(holder, SIGKILL);
    int status = 0;
    // kill returns before the child is gone; its descriptors, and the lock with them, are surely
    // closed only once it has been waited for.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_NE(here.tryLock("KELMAR-VORN.dat.lock"), nullptr);
    // The lock file stays; it is no entry anybody writes.
    EXPECT_TRUE(here.exists("KELMAR-VORN.dat.lock"));
}

// Without an installed storage the callers share one memory storage, so what one writes another
// finds.
TEST(Storage, InMemoryUntilOneIsInstalled) {
    auto first = Storage::get();
    EXPECT_NE(dynamic_cast<MemoryStorage*>(first.get()), nullptr);
    EXPECT_EQ(Storage::get(), first);
    auto installed = std::make_shared<MemoryStorage>();
    Storage::ref.set(installed);
    EXPECT_EQ(Storage::get(), installed);
    // Null brings back the same default object, not a new one, and keeps the installed storage
    // from leaking into later tests.
    Storage::ref.set(nullptr);
    EXPECT_EQ(Storage::get(), first);
}

}  // namespace
}  // namespace vorn
